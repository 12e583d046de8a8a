#include "workbench/remote_desktop/vnc_key_mapping.h"

#include <QKeyEvent>

namespace VncKeyMapping {

namespace {

// The Qt keys of the modifiers as the user names them. On macOS Qt reports the
// Command key as Control and the Control key as Meta.
#ifdef Q_OS_MACOS
constexpr int kControlKey = Qt::Key_Meta;
constexpr int kCommandKey = Qt::Key_Control;
#else
constexpr int kControlKey = Qt::Key_Control;
constexpr int kCommandKey = Qt::Key_Meta;
#endif

} // namespace

quint32 specialKeysym(int qtKey, bool rightSide)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 0xFFBE + quint32(qtKey - Qt::Key_F1);
    if (qtKey == Qt::Key_Shift)
        return rightSide ? 0xFFE2 : 0xFFE1;
    if (qtKey == kControlKey)
        return rightSide ? 0xFFE4 : 0xFFE3;
    if (qtKey == Qt::Key_Alt)
        return rightSide ? 0xFFEA : 0xFFE9;
    if (qtKey == kCommandKey)
        return rightSide ? 0xFFE8 : 0xFFE7;
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: // the numeric keypad's Enter
        return 0xFF0D;
    case Qt::Key_Backspace:
        return 0xFF08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: // Tab with Shift held, as Qt reports it
        return 0xFF09;
    case Qt::Key_Escape:
        return 0xFF1B;
    case Qt::Key_Space:
        return 0x0020;
    case Qt::Key_Delete:
        return 0xFFFF;
    case Qt::Key_Insert:
        return 0xFF63;
    case Qt::Key_Home:
        return 0xFF50;
    case Qt::Key_End:
        return 0xFF57;
    case Qt::Key_PageUp:
        return 0xFF55;
    case Qt::Key_PageDown:
        return 0xFF56;
    case Qt::Key_Left:
        return 0xFF51;
    case Qt::Key_Up:
        return 0xFF52;
    case Qt::Key_Right:
        return 0xFF53;
    case Qt::Key_Down:
        return 0xFF54;
    case Qt::Key_CapsLock:
        return 0xFFE5;
    default:
        return 0;
    }
}

bool isRightSideKey(const QKeyEvent &event)
{
    const quint32 native = event.nativeVirtualKey();
#ifdef Q_OS_MACOS
    // Virtual key codes of the right Shift, Control, Option and Command keys.
    return native == 0x3C || native == 0x3E || native == 0x3D || native == 0x36;
#elif defined(Q_OS_WIN)
    // VK_RSHIFT, VK_RCONTROL, VK_RMENU, VK_RWIN.
    return native == 0xA1 || native == 0xA3 || native == 0xA5 || native == 0x5C;
#else
    // X11 reports the key's own keysym: Shift_R, Control_R, Meta_R, Alt_R, Super_R.
    return native == 0xFFE2 || native == 0xFFE4 || native == 0xFFE8 || native == 0xFFEA || native == 0xFFEC;
#endif
}

quint32 keysymFor(const QKeyEvent &event)
{
    const QString text = event.text();
    if (text.size() == 1) {
        const char16_t unit = text.at(0).unicode();
        if (unit >= 32 && unit <= 126)
            return unit;
    }
    return specialKeysym(event.key(), isRightSideKey(event));
}

quint64 physicalKey(const QKeyEvent &event)
{
    if (event.nativeScanCode() != 0)
        return event.nativeScanCode();
    return (quint64(1) << 32) | quint32(event.key());
}

} // namespace VncKeyMapping
