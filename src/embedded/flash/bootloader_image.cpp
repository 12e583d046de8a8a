/*
 * Prepares a flash job's segments and port settings for the serial bootloaders, replacing HEX text
 * by the binary regions decoded from it.
 */
#include "embedded/flash/bootloader_image.h"

#include "embedded/flash/intel_hex.h"

QList<EmbeddedFlashJobSegment> decodeHexSegments(QList<EmbeddedFlashJobSegment> segments,
                                                 HexRegionPlacement placement)
{
    QList<EmbeddedFlashJobSegment> resolved;
    for (EmbeddedFlashJobSegment &segment : segments) {
        // The declared flag is tested first, so a segment declared as HEX goes to the decoder
        // without the text check.
        if (!segment.declaredIntelHex && !looksLikeIntelHex(segment.bytes)) {
            resolved.append(std::move(segment));
            continue;
        }
        // With relativeToSegment, a region at 0x20 in a segment at 0x1000 lands at 0x1020; with
        // absolute it stays at 0x20.
        const qint64 shift = placement == HexRegionPlacement::relativeToSegment ? segment.offset : 0;
        for (IntelHexRegion &region : decodeIntelHex(segment.bytes))
            resolved.append(EmbeddedFlashJobSegment{shift + region.start, std::move(region.bytes)});
    }
    return resolved;
}

SerialConnectionOptions bootloaderPortOptions(const QString &portName, int parity,
                                              std::chrono::milliseconds readInterval)
{
    SerialConnectionOptions options;
    options.portName = portName;
    options.baudRate = 115200;
    options.dataBits = 8;
    options.parity = parity;
    options.stopBits = 1;
    options.flowControl = 0;
    options.readTimeout = readInterval;
    options.readMode = SerialReadMode::eventDriven;
    options.writeTimeout = std::chrono::milliseconds(1200);
    return options;
}
