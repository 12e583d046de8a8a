#include "host/window_actions_channel.h"

#include "host/main_queue_turn.h"
#include "host_channels/method_channel.h"

#include <QPointer>
#include <QString>

namespace {

quint32 styleBitFor(HostWindowButton button)
{
    switch (button) {
    case HostWindowButton::Close:
        return HostWindowStyle::closable;
    case HostWindowButton::Minimize:
        return HostWindowStyle::miniaturizable;
    case HostWindowButton::Zoom:
        break;
    }
    return HostWindowStyle::resizable;
}

MethodCallResult windowUnavailable()
{
    return MethodCallResult::failure({QStringLiteral("window_unavailable"), {}, {}});
}

QCoro::Task<MethodCallResult> handleWindowAction(QPointer<HostWindowBackend> window, QString method)
{
    if (!window)
        co_return windowUnavailable();
    co_await nextMainQueueTurn();
    // Released while the action waited for its turn: there is nothing to act on.
    if (!window)
        co_return windowUnavailable();
    const std::optional<HostWindowButton> button = windowActionButton(method);
    if (!button)
        co_return MethodCallResult::notImplemented();
    try {
        window->addStyleMask(styleBitFor(*button));
        performNativeWindowButton(*window, *button);
    } catch (...) {
        // The channel answers only its own values; the caller falls back on an error.
        co_return windowUnavailable();
    }
    co_return MethodCallResult::success();
}

} // namespace

std::optional<HostWindowButton> windowActionButton(const QString &method)
{
    if (method == QLatin1String("close"))
        return HostWindowButton::Close;
    if (method == QLatin1String("minimize"))
        return HostWindowButton::Minimize;
    if (method == QLatin1String("toggleZoom"))
        return HostWindowButton::Zoom;
    return std::nullopt;
}

void performNativeWindowButton(HostWindowBackend &window, HostWindowButton button)
{
    if (!window.hasStandardButton(button)) {
        switch (button) {
        case HostWindowButton::Close:
            window.close();
            return;
        case HostWindowButton::Minimize:
            window.miniaturize();
            return;
        case HostWindowButton::Zoom:
            window.zoom();
            return;
        }
        return;
    }
    const bool wasZoomed = window.isZoomed();
    window.makeStandardButtonLive(button);
    window.clickStandardButton(button);
    switch (button) {
    case HostWindowButton::Close:
        return;
    case HostWindowButton::Minimize:
        if (!window.isMiniaturized())
            window.miniaturize();
        break;
    case HostWindowButton::Zoom:
        // The click may already have toggled the zoom; toggle only if it did not.
        if (window.isZoomed() == wasZoomed)
            window.zoom();
        break;
    }
    window.makeStandardButtonLive(button);
}

void registerWindowActionsChannel(MethodChannelRegistry &registry, HostWindowBackend *window)
{
    QPointer<HostWindowBackend> weakWindow(window);
    registry.setHandler(OrvexChannels::window,
                        [weakWindow](const QString &method, const QVariant &) -> QCoro::Task<MethodCallResult> {
                            return handleWindowAction(weakWindow, method);
                        });
}
