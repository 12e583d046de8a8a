/*
 * Sums the byte sizes of a firmware's segments and wraps one image as a one-segment firmware for
 * the flash flow.
 */
#include "embedded/controller/embedded_provided_firmware.h"

qint64 EmbeddedProvidedFirmware::totalBytes() const
{
    qint64 total = 0;
    // Offsets and gaps do not count: segments of 4096 and 1024 bytes give 5120, and an empty list
    // gives 0.
    for (const EmbeddedFlashJobSegment &segment : segments)
        total += segment.bytes.size();
    return total;
}

EmbeddedProvidedFirmware EmbeddedProvidedFirmware::single(QByteArray bytes, EmbeddedChipFamily chip, bool erase,
                                                          QString label, QString sourceLabel, qint64 offset)
{
    EmbeddedProvidedFirmware firmware;
    firmware.label = std::move(label);
    firmware.segments.append(EmbeddedFlashJobSegment{offset, std::move(bytes)});
    firmware.chip = chip;
    firmware.erase = erase;
    firmware.sourceLabel = std::move(sourceLabel);
    return firmware;
}
