/*
 * Maps each chip family to its texts and parses an id back to its family, with one table behind
 * all the texts.
 */
#include "embedded/flash/embedded_chip_family.h"

namespace {

// The id serves parsing, the label serves messages and the value serves embeddedChipFamilyText; id
// and value are equal in each row today.
struct ChipFamilyNames {
    const char *value;
    const char *id;
    const char *label;
};

// The enum's number is the row index, unchecked, so the rows must keep the enum's declaration
// order, and a new family needs a row here and an entry in allEmbeddedChipFamilies.
const ChipFamilyNames &namesOf(EmbeddedChipFamily chip)
{
    static const ChipFamilyNames names[] = {
        {"esp32", "esp32", "ESP32"},       {"esp32s2", "esp32s2", "ESP32-S2"}, {"esp32s3", "esp32s3", "ESP32-S3"},
        {"esp32c3", "esp32c3", "ESP32-C3"}, {"stm32", "stm32", "STM32"},       {"k210", "k210", "K210"},
        {"avr", "avr", "AVR"},             {"microbit", "microbit", "micro:bit"},
    };
    return names[int(chip)];
}

} // namespace

const QList<EmbeddedChipFamily> &allEmbeddedChipFamilies()
{
    static const QList<EmbeddedChipFamily> all = {
        EmbeddedChipFamily::esp32, EmbeddedChipFamily::esp32s2, EmbeddedChipFamily::esp32s3,
        EmbeddedChipFamily::esp32c3, EmbeddedChipFamily::stm32, EmbeddedChipFamily::k210,
        EmbeddedChipFamily::avr,   EmbeddedChipFamily::microbit,
    };
    return all;
}

QString embeddedChipFamilyId(EmbeddedChipFamily chip) { return QString::fromUtf8(namesOf(chip).id); }

QString embeddedChipFamilyLabel(EmbeddedChipFamily chip) { return QString::fromUtf8(namesOf(chip).label); }

int embeddedChipFamilyBootloaderBaudRate(EmbeddedChipFamily) { return 115200; }

QString embeddedChipFamilyText(EmbeddedChipFamily chip)
{
    return QStringLiteral("EmbeddedChipFamily.") + QString::fromUtf8(namesOf(chip).value);
}

std::optional<EmbeddedChipFamily> tryParseEmbeddedChipFamily(const QString &text)
{
    // " ESP32S3 " becomes "esp32s3" and matches, while the label "ESP32-S3" does not, because of
    // its hyphen.
    const QString wanted = text.trimmed().toLower();
    for (EmbeddedChipFamily chip : allEmbeddedChipFamilies()) {
        if (embeddedChipFamilyId(chip) == wanted)
            return chip;
    }
    return std::nullopt;
}
