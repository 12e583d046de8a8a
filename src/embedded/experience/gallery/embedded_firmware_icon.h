#pragma once

#include <QString>

// The purpose of a firmware, guessed from its name and description.
enum class EmbeddedFirmwarePurpose { camera, face, colour, lineFollowing, largeModel, voice, networkSetup, car, code, chip };

// The first group whose keyword occurs in the lower-cased text (plain substrings, groups
// in a fixed order); chip when none does. Callers pass the name and the notes joined
// with one blank.
EmbeddedFirmwarePurpose embeddedFirmwarePurpose(const QString &text);

// The icon-font code point of a purpose; chip is the chip icon of the flash wizard.
int embeddedFirmwarePurposeIcon(EmbeddedFirmwarePurpose purpose);

// embeddedFirmwarePurposeIcon(embeddedFirmwarePurpose(text)).
int embeddedFirmwareIcon(const QString &text);

namespace EmbeddedIcons {
// Code points of the boards screens' icons in the Lucide font (tools/lucide_code_points.txt).
constexpr int chip = 0xE0A9;       // cpu
constexpr int usb = 0xE356;        // usb
constexpr int flash = 0xE1B4;      // zap
constexpr int file = 0xE0C0;       // file
constexpr int workshop = 0xE3E4;   // store
} // namespace EmbeddedIcons
