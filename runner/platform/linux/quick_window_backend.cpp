#include "platform/linux/quick_window_backend.h"

#include <QQuickWindow>

QuickWindowBackend::QuickWindowBackend(QQuickWindow *window) : HostWindowBackend(window), window_(window) {}

void QuickWindowBackend::addStyleMask(quint32 bits)
{
    if (!window_)
        return;
    // The window-manager hints that allow each action; set only when missing, since a
    // flag change on a shown window is passed on to the window manager.
    Qt::WindowFlags wanted = window_->flags();
    if (bits & HostWindowStyle::closable)
        wanted |= Qt::WindowCloseButtonHint;
    if (bits & HostWindowStyle::miniaturizable)
        wanted |= Qt::WindowMinimizeButtonHint;
    if (bits & HostWindowStyle::resizable)
        wanted |= Qt::WindowMaximizeButtonHint;
    if (wanted != window_->flags())
        window_->setFlags(wanted);
}

bool QuickWindowBackend::hasStandardButton(HostWindowButton) const
{
    return false; // frameless: the application draws the only buttons
}

void QuickWindowBackend::makeStandardButtonLive(HostWindowButton) {}

void QuickWindowBackend::clickStandardButton(HostWindowButton) {}

bool QuickWindowBackend::isZoomed() const
{
    return window_ && window_->windowStates().testFlag(Qt::WindowMaximized);
}

bool QuickWindowBackend::isMiniaturized() const
{
    return window_ && window_->windowStates().testFlag(Qt::WindowMinimized);
}

void QuickWindowBackend::close()
{
    if (window_)
        window_->close();
}

void QuickWindowBackend::miniaturize()
{
    if (window_)
        window_->showMinimized();
}

void QuickWindowBackend::zoom()
{
    if (!window_)
        return;
    if (isZoomed())
        window_->showNormal();
    else
        window_->showMaximized();
}
