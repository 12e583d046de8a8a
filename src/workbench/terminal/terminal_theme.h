#pragma once

#include "workbench/terminal/terminal_cell.h"

#include <QColor>

#include <array>

// The terminal's colours (a dark theme on every application theme) and its font.
struct TerminalTheme {
    QRgb cursor = 0xAAAEAFAD;
    QRgb selection = 0xAAAEAFAD;
    QRgb foreground = 0xFFCCCCCC;
    QRgb background = 0xFF1E1E1E;
    // The 16 terminal colours: black, red, green, yellow, blue, magenta, cyan, white,
    // then their bright forms.
    std::array<QRgb, 16> ansi{
        0xFF000000, 0xFFCD3131, 0xFF0DBC79, 0xFFE5E510, 0xFF2472C8, 0xFFBC3FBC, 0xFF11A8CD, 0xFFE5E5E5,
        0xFF666666, 0xFFF14C4C, 0xFF23D18B, 0xFFF5F543, 0xFF3B8EEA, 0xFFD670D6, 0xFF29B8DB, 0xFFFFFFFF,
    };

    // A cell colour as drawn: the default foreground or background, one of the 256
    // indexed colours (16 above, the 6x6x6 cube, the grey ramp) or the colour itself.
    QRgb resolve(quint32 colour, bool asForeground) const;

    static constexpr int kFontPixelSize = 13;
    static constexpr double kLineHeight = 1.2;
};
