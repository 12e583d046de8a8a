#pragma once

#include <QObject>

// The standard window buttons the window-actions channel drives.
enum class HostWindowButton { Close, Minimize, Zoom };

// Style-mask bits that make each button and its action available.
namespace HostWindowStyle {
inline constexpr quint32 closable = 1u << 1;
inline constexpr quint32 miniaturizable = 1u << 2;
inline constexpr quint32 resizable = 1u << 3;
} // namespace HostWindowStyle

// What the window-actions channel needs of the host's main window. The channel holds
// the backend weakly, so a backend lives exactly as long as its window.
class HostWindowBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void addStyleMask(quint32 bits) = 0;
    virtual bool hasStandardButton(HostWindowButton button) const = 0;
    // Not hidden, fully opaque, enabled and clickable, but drawn invisible.
    virtual void makeStandardButtonLive(HostWindowButton button) = 0;
    // Clicks the standard button: its own action runs.
    virtual void clickStandardButton(HostWindowButton button) = 0;
    virtual bool isZoomed() const = 0;
    virtual bool isMiniaturized() const = 0;
    virtual void close() = 0;
    virtual void miniaturize() = 0;
    // Toggles between the zoomed and the user's frame.
    virtual void zoom() = 0;
};
