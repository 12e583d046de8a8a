/*
 * Turns a cell's colour value into the colour to draw, taking defaults and the first 16 indexes
 * from the theme.
 */
#include "workbench/terminal/terminal_theme.h"

namespace {

QRgb indexedColour(int index, const std::array<QRgb, 16> &ansi)
{
    if (index < 16)
        return ansi[size_t(index)];
    if (index < 232) {
        static constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
        // Index 208 gives cube 192: red level 5, green 32 % 6 = 2, blue 0, so 255, 135, 0.
        const int cube = index - 16;
        return qRgb(levels[cube / 36], levels[(cube / 6) % 6], levels[cube % 6]);
    }
    const int grey = 8 + (index - 232) * 10;
    return qRgb(grey, grey, grey);
}

} // namespace

QRgb TerminalTheme::resolve(quint32 colour, bool asForeground) const
{
    if (TerminalColor::isIndexed(colour))
        return indexedColour(int(colour & 0xFF), ansi);
    if (TerminalColor::isRgb(colour))
        return 0xFF000000u | (colour & 0xFFFFFFu);
    return asForeground ? foreground : background;
}

