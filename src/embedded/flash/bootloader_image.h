#pragma once

#include "device_tools/serial/serial_connection.h"
#include "embedded/flash/flash_engine.h"

#include <QList>
#include <QString>

#include <chrono>

// Where the regions of an Intel HEX segment go: at the addresses the records give, or
// shifted by the segment's offset.
enum class HexRegionPlacement { absolute, relativeToSegment };

// Each segment holding Intel HEX text, or declared as HEX whatever it holds, becomes one
// segment per decoded region, in the decoder's order; other segments pass unchanged, in
// their place. Decoding errors (IntelHexException) propagate.
QList<EmbeddedFlashJobSegment> decodeHexSegments(QList<EmbeddedFlashJobSegment> segments,
                                                 HexRegionPlacement placement);

// How the serial bootloaders' ports are opened: 115200 baud, 8 data bits, 1 stop bit, no
// flow control, event-driven reading, 1200 ms write time-out.
SerialConnectionOptions bootloaderPortOptions(const QString &portName, int parity,
                                              std::chrono::milliseconds readInterval);
