/*
 * Identifies an ESP chip by looking up its chip-detect value in a fixed table.
 */
#include "embedded/flash/esp_chips.h"

std::optional<EmbeddedChipFamily> espChipFromMagic(quint32 value)
{
    struct Magic {
        EmbeddedChipFamily chip;
        quint32 value;
    };
    static const Magic magics[] = {
        {EmbeddedChipFamily::esp32, 0x00F01D83},   {EmbeddedChipFamily::esp32s2, 0x000007C6},
        {EmbeddedChipFamily::esp32s3, 0x00000009}, {EmbeddedChipFamily::esp32c3, 0x6921506F},
        {EmbeddedChipFamily::esp32c3, 0x1B31506F}, {EmbeddedChipFamily::esp32c3, 0x4881606F},
        {EmbeddedChipFamily::esp32c3, 0x4361606F},
    };
    // Only exact matches count, and several rows may name one family: 0x1B31506F and 0x4361606F
    // both give esp32c3.
    for (const Magic &magic : magics) {
        if (magic.value == value)
            return magic.chip;
    }
    return std::nullopt;
}
