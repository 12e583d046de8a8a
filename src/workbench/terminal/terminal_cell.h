#pragma once

#include <QtGlobal>

#include <vector>

// One character cell of the terminal. Plain data: rows of cells are moved and copied
// in bulk while output scrolls.
struct TerminalCell {
    // The character; 0 is a blank cell, kWideTail the right half of a wide character,
    // and from kClusterBase on an index into the emulator's table of characters with
    // combining marks.
    char32_t ch = 0;
    quint32 fg = 0; // TerminalColor
    quint32 bg = 0; // TerminalColor
    quint16 attrs = 0; // TerminalAttr bits
    quint8 width = 1;  // 2 for the left half of a wide character

    static constexpr char32_t kWideTail = 0xFFFFFFFFu;
    static constexpr char32_t kClusterBase = 0x80000000u;

    bool isBlank() const { return ch == 0 && bg == 0 && attrs == 0; }
};

// A colour as the program set it: the default (foreground or background, by use), one
// of the 256 indexed colours, or a 24-bit colour.
namespace TerminalColor {
inline constexpr quint32 kDefault = 0;
inline constexpr quint32 kIndexedFlag = 0x01000000u;
inline constexpr quint32 kRgbFlag = 0x02000000u;
inline constexpr quint32 indexed(int index) { return kIndexedFlag | quint32(index & 0xFF); }
inline constexpr quint32 rgb(int red, int green, int blue)
{
    return kRgbFlag | (quint32(red & 0xFF) << 16) | (quint32(green & 0xFF) << 8) | quint32(blue & 0xFF);
}
inline constexpr bool isIndexed(quint32 colour) { return (colour & 0xFF000000u) == kIndexedFlag; }
inline constexpr bool isRgb(quint32 colour) { return (colour & 0xFF000000u) == kRgbFlag; }
} // namespace TerminalColor

namespace TerminalAttr {
inline constexpr quint16 kBold = 1 << 0;
inline constexpr quint16 kItalic = 1 << 1;
inline constexpr int kUnderlineShift = 2; // two bits: off, single, double, curly
inline constexpr quint16 kUnderlineMask = 3 << kUnderlineShift;
inline constexpr quint16 kBlink = 1 << 4;
inline constexpr quint16 kReverse = 1 << 5;
inline constexpr quint16 kStrike = 1 << 6;
inline constexpr quint16 kProtected = 1 << 7;
} // namespace TerminalAttr

// One line of the screen or of the scroll-back. Screen lines are as wide as the screen;
// lines in the scroll-back drop their trailing blank cells.
struct TerminalLine {
    std::vector<TerminalCell> cells;
    // The line ran on into the next one (the text wrapped at the right margin).
    bool wrapped = false;
    // Every cell from this column on is a default blank (TerminalCell{}), so clearing a
    // line that scrolled in touches only what was written on it. An upper bound: the
    // line's width is always a safe value.
    int written = 0;
};
