#pragma once

#include "embedded/flash/embedded_chip_family.h"

#include <QtGlobal>

#include <optional>

// The ESP chip-detect register; its value tells the chip family apart.
inline constexpr quint32 espChipDetectRegister = 0x40001000;

// The family whose chip-detect values include value; none otherwise.
std::optional<EmbeddedChipFamily> espChipFromMagic(quint32 value);
