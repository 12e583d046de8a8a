#include "workbench/terminal/terminal_key_stroke.h"

#include <vterm_keycodes.h>

namespace {

int terminalModifiers(Qt::KeyboardModifiers modifiers)
{
    int result = VTERM_MOD_NONE;
    if (modifiers & Qt::ShiftModifier)
        result |= VTERM_MOD_SHIFT;
    if (modifiers & Qt::AltModifier)
        result |= VTERM_MOD_ALT;
#ifdef Q_OS_MACOS
    // Qt reports the Control key as Meta on macOS (Command is Qt's Control).
    if (modifiers & Qt::MetaModifier)
        result |= VTERM_MOD_CTRL;
#else
    if (modifiers & Qt::ControlModifier)
        result |= VTERM_MOD_CTRL;
#endif
    return result;
}

int namedKey(int qtKey, bool keypad)
{
    switch (qtKey) {
    case Qt::Key_Return:
        return keypad ? VTERM_KEY_KP_ENTER : VTERM_KEY_ENTER;
    case Qt::Key_Enter:
        return VTERM_KEY_KP_ENTER;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VTERM_KEY_TAB;
    case Qt::Key_Backspace:
        return VTERM_KEY_BACKSPACE;
    case Qt::Key_Escape:
        return VTERM_KEY_ESCAPE;
    case Qt::Key_Up:
        return VTERM_KEY_UP;
    case Qt::Key_Down:
        return VTERM_KEY_DOWN;
    case Qt::Key_Left:
        return VTERM_KEY_LEFT;
    case Qt::Key_Right:
        return VTERM_KEY_RIGHT;
    case Qt::Key_Insert:
        return VTERM_KEY_INS;
    case Qt::Key_Delete:
        return VTERM_KEY_DEL;
    case Qt::Key_Home:
        return VTERM_KEY_HOME;
    case Qt::Key_End:
        return VTERM_KEY_END;
    case Qt::Key_PageUp:
        return VTERM_KEY_PAGEUP;
    case Qt::Key_PageDown:
        return VTERM_KEY_PAGEDOWN;
    default:
        break;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return VTERM_KEY_FUNCTION(qtKey - Qt::Key_F1 + 1);
    return VTERM_KEY_NONE;
}

// The character a Ctrl combination stands for when Qt gives no printable text for it.
char32_t controlCombinationBase(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return char32_t('a' + (qtKey - Qt::Key_A));
    switch (qtKey) {
    case Qt::Key_Space:
    case Qt::Key_At:
    case Qt::Key_2:
        return U' ';
    case Qt::Key_BracketRight:
        return U']';
    case Qt::Key_Backslash:
        return U'\\';
    case Qt::Key_AsciiCircum:
    case Qt::Key_6:
        return U'^';
    case Qt::Key_Underscore:
    case Qt::Key_Minus:
    case Qt::Key_Slash:
        return U'_';
    default:
        return 0;
    }
}

} // namespace

TerminalKeyStroke TerminalKeyStroke::fromKeyEvent(int qtKey, Qt::KeyboardModifiers qtModifiers, const QString &text)
{
    TerminalKeyStroke stroke;
    const int modifiers = terminalModifiers(qtModifiers);
    const int key = namedKey(qtKey, qtModifiers & Qt::KeypadModifier);
    if (key != VTERM_KEY_NONE) {
        stroke.kind = Kind::key;
        stroke.key = key;
        stroke.modifiers = modifiers;
        // Shift+Tab is the back-tab sequence.
        if (qtKey == Qt::Key_Backtab)
            stroke.modifiers |= VTERM_MOD_SHIFT;
        return stroke;
    }
    if (modifiers & VTERM_MOD_CTRL) {
        // Ctrl+[ is Escape, as on every terminal.
        if (qtKey == Qt::Key_BracketLeft) {
            stroke.kind = Kind::key;
            stroke.key = VTERM_KEY_ESCAPE;
            stroke.modifiers = modifiers & VTERM_MOD_ALT;
            return stroke;
        }
        if (const char32_t base = controlCombinationBase(qtKey)) {
            // The classic control code (Ctrl+I is Tab, Ctrl+M is Return), not the
            // extended form only some programs read.
            stroke.kind = Kind::control;
            stroke.controlCode = char(base & 0x1F);
            stroke.modifiers = modifiers & VTERM_MOD_ALT;
            return stroke;
        }
    }
    // Control characters that Qt puts in the text are covered by the cases above; the
    // rest of the text goes as it is, never narrowed to its first character.
    QString typed = text;
    typed.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    if (typed.isEmpty())
        return stroke;
    stroke.kind = Kind::text;
    stroke.text = std::move(typed);
    // The text already carries Shift (and AltGr); Ctrl on a character with no control
    // code (Ctrl+1) is dropped rather than sent as an unusual sequence.
    stroke.modifiers = modifiers & VTERM_MOD_ALT;
    return stroke;
}
