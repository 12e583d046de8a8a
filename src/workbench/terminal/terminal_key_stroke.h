#pragma once

#include <QString>
#include <Qt>

// What one key press sends to the program: a named key (arrows, function keys, ...)
// or a character, with the modifiers the program is told about. The emulator turns it
// into bytes, following the modes the program has set (application cursor keys, ...).
struct TerminalKeyStroke {
    // control: a C0 control code (Ctrl+letter and the like), sent as that byte.
    enum class Kind { none, key, character, control };
    Kind kind = Kind::none;
    int key = 0;              // a VTermKey value
    char32_t character = 0;
    int modifiers = 0;        // VTermModifier bits

    // The stroke for a Qt key event. Alt acts as Meta (an Escape prefix); on macOS the
    // Control key (Qt's Meta) is the terminal's Ctrl. Keys the terminal does not send
    // give a stroke of kind none.
    static TerminalKeyStroke fromKeyEvent(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text);
};
