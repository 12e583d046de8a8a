#pragma once

#include <QList>
#include <QString>

#include <optional>

// The chip families a board can be flashed as. The catalog names a chip by its `id`;
// every message that names a chip uses its `label`.
enum class EmbeddedChipFamily { esp32, esp32s2, esp32s3, esp32c3, stm32, k210, avr, microbit };

// Every family in declaration order (the order tryParse tries).
const QList<EmbeddedChipFamily> &allEmbeddedChipFamilies();
// "esp32", "esp32s2", …
QString embeddedChipFamilyId(EmbeddedChipFamily chip);
// "ESP32", "ESP32-S2", …, "micro:bit"
QString embeddedChipFamilyLabel(EmbeddedChipFamily chip);
// The speed every family's bootloader starts at (115200).
int embeddedChipFamilyBootloaderBaudRate(EmbeddedChipFamily chip);
// "EmbeddedChipFamily.esp32s3"
QString embeddedChipFamilyText(EmbeddedChipFamily chip);
// The family whose id equals the trimmed, lower-cased text; none otherwise. Never fails.
std::optional<EmbeddedChipFamily> tryParseEmbeddedChipFamily(const QString &text);
