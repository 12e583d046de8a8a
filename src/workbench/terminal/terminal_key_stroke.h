#pragma once

#include <QString>
#include <Qt>

// What one key press sends to the program: a named key (arrows, function keys, ...)
// or the text the key typed, with the modifiers the program is told about. The emulator
// turns it into bytes, following the modes the program has set (application cursor
// keys, ...).
struct TerminalKeyStroke {
    // control: a C0 control code (Ctrl+letter and the like), sent as that byte.
    // text: the key event's text as it stands, however many characters it holds (a
    // character outside the keyboard's layout, an input method's or a tool's key event).
    enum class Kind { none, key, text, control };
    Kind kind = Kind::none;
    int key = 0;              // a VTermKey value
    char controlCode = 0;
    QString text;
    int modifiers = 0;        // VTermModifier bits

    // The stroke for a Qt key event. Alt acts as Meta (an Escape prefix); on macOS the
    // Control key (Qt's Meta) is the terminal's Ctrl. Keys the terminal does not send
    // give a stroke of kind none.
    static TerminalKeyStroke fromKeyEvent(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text);
};
