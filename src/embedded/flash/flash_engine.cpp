/*
 * Holds the engine-independent parts of flashing: a job's byte total, the lookup of an engine by
 * chip family and the guess whether a port is a board.
 */
#include "embedded/flash/flash_engine.h"

qint64 EmbeddedFlashJob::totalBytes() const
{
    // Offsets and gaps do not count: segments of 100 and 50 bytes give 150 wherever they lie.
    qint64 total = 0;
    for (const EmbeddedFlashJobSegment &segment : segments)
        total += segment.bytes.size();
    return total;
}

EmbeddedFlashEngine::~EmbeddedFlashEngine() = default;
EmbeddedFlashEngineRegistry::~EmbeddedFlashEngineRegistry() = default;

MapEmbeddedFlashEngineRegistry::MapEmbeddedFlashEngineRegistry(
    std::map<EmbeddedChipFamily, std::shared_ptr<EmbeddedFlashEngine>> engines)
    : engines_(std::move(engines))
{
}

std::shared_ptr<EmbeddedFlashEngine> MapEmbeddedFlashEngineRegistry::engineFor(EmbeddedChipFamily chip) const
{
    const auto found = engines_.find(chip);
    // Callers must check for null, the answer for a family without an entry.
    return found == engines_.end() ? nullptr : found->second;
}

bool isLikelyEmbeddedUsbPort(const SerialPortInfo &port)
{
    // CH340, CP210x, FTDI, Espressif's own USB, Prolific, Arduino, Adafruit.
    static const int vendorIds[] = {0x1A86, 0x10C4, 0x0403, 0x303A, 0x067B, 0x2341, 0x239A};
    static const char *namePatterns[] = {"usbserial", "wchusbserial", "slab_usbtouart", "usbmodem", "ttyusb", "ttyacm"};
    if (port.vendorId) {
        for (int vendorId : vendorIds) {
            if (*port.vendorId == vendorId)
                return true;
        }
    }
    // An unknown vendor id does not rule a port out; the name still decides. "ttyUSB0" is lowered
    // to "ttyusb0" and matches "ttyusb".
    const QString name = port.name.toLower();
    for (const char *pattern : namePatterns) {
        if (name.contains(QLatin1String(pattern)))
            return true;
    }
    return false;
}
