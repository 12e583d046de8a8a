/*
 * Carries out window requests on a QQuickWindow: set-up from options, showing, input, state
 * changes and dragging. The methods do nothing when there is no window, so callers need not check.
 */
#include "host_channels/orvex_window_manager.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include "common/signal_await.h"
#include "host_channels/window_input_region.h"

OrvexWindowManager::OrvexWindowManager(QQuickWindow *window, QObject *parent)
    : QObject(parent), window_(window)
{
}

void OrvexWindowManager::applyOptions(const OrvexWindowOptions &options)
{
    if (!window_)
        return;
    // The host creates its window frameless; a visible title bar gives the frame back.
    window_->setFlag(Qt::FramelessWindowHint, options.hiddenTitleBar);
    window_->setMinimumSize(options.minimumSize);
    window_->resize(options.size);
    if (options.center) {
        QScreen *screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // Centring uses the requested size and the screen area free of task bars. In a free
            // area of 1920 by 1040 at the origin, a 1280 by 720 window goes to 320, 160. With no
            // screen at all the position is left alone.
            QRect frame(QPoint(0, 0), options.size);
            frame.moveCenter(screen->availableGeometry().center());
            window_->setPosition(frame.topLeft());
        }
    }
    window_->setColor(options.background);
    window_->setTitle(options.title);
}

QCoro::Task<> OrvexWindowManager::nextFrameEnd()
{
    if (!window_)
        co_return;
    QPointer<QQuickWindow> window = window_;
    // A frame is asked for explicitly, because an unchanged scene may draw none and frameSwapped
    // would then not come.
    window->requestUpdate();
    window->update();
    co_await nextSignal(window.data(), &QQuickWindow::frameSwapped);
}

void OrvexWindowManager::setOpacity(qreal opacity)
{
    if (window_)
        window_->setOpacity(opacity);
}

void OrvexWindowManager::show()
{
    if (window_)
        window_->show();
}

void OrvexWindowManager::setIgnoreMouseEvents(bool ignore)
{
    if (!window_)
        return;
    window_->setFlag(Qt::WindowTransparentForInput, ignore);
    if (!ignore)
        letWholeWindowTakeInput(window_);
}

void OrvexWindowManager::focus()
{
    if (window_)
        window_->requestActivate();
}

void OrvexWindowManager::minimize()
{
    if (window_)
        window_->showMinimized();
}

void OrvexWindowManager::maximize()
{
    if (window_)
        window_->showMaximized();
}

void OrvexWindowManager::unmaximize()
{
    if (window_)
        window_->showNormal();
}

bool OrvexWindowManager::isMaximized() const
{
    // The states are a set of flags, so this tests the one bit instead of comparing the whole
    // value.
    return window_ && window_->windowStates().testFlag(Qt::WindowMaximized);
}

void OrvexWindowManager::close()
{
    if (window_)
        window_->close();
}

void OrvexWindowManager::startDragging()
{
    // The platform takes over the move from here, so this belongs in the handling of a mouse press
    // or drag.
    if (window_)
        window_->startSystemMove();
}
