#pragma once

#include "device_tools/serial/serial_device_service.h"
#include "embedded/flash/avr_session.h"
#include "embedded/flash/flash_clock.h"
#include "embedded/flash/flash_engine.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <memory>

struct AvrFlashEngineSettings {
    AvrSession::Limits limits;
    std::chrono::milliseconds syncTimeout{200};
    std::chrono::milliseconds syncPause{50};
    int syncAttempts = 5;
    // Real time when empty.
    std::shared_ptr<FlashClock> clock;
};

// One 128-byte flash page of the ATmega328P.
struct AvrPage {
    quint32 address = 0;
    QByteArray data;
};

namespace AvrFlashLayout {
constexpr int pageSize = 128;
// The application area below the Uno's 512-byte bootloader.
constexpr qint64 applicationEnd = 0x7E00;
} // namespace AvrFlashLayout

// Each Intel HEX segment becomes one segment per decoded region at the segment's offset
// plus the region's address; other segments pass unchanged. Decoding errors propagate.
QList<EmbeddedFlashJobSegment> resolveAvrSegments(QList<EmbeddedFlashJobSegment> segments);
// The pages that hold data, ascending, unwritten bytes 0xFF; a later segment's byte wins.
// A segment outside the application area fails with AvrFlashException.
QList<AvrPage> buildAvrPages(const QList<EmbeddedFlashJobSegment> &segments);
bool sameBytes(const QByteArray &a, const QByteArray &b);

// Writes the ATmega328P of an Arduino UNO main board through its STK500v1 bootloader at
// 115200 baud 8N1: resets the board by pulsing DTR and RTS, checks the signature, writes
// the pages that hold data and reads every one back.
class AvrFlashEngine : public EmbeddedFlashEngine {
public:
    explicit AvrFlashEngine(std::shared_ptr<SerialDeviceService> service, AvrFlashEngineSettings settings = {});

    std::unique_ptr<FlashProgressStream> flash(EmbeddedFlashJob job) override;

private:
    std::shared_ptr<SerialDeviceService> service_;
    AvrFlashEngineSettings settings_;
};
