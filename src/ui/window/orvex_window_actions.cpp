/*
 * Carries out close, minimise, zoom and drag for the window controls. perform() sends an action to
 * the host channel first and calls fallBack() when no value comes back; dragging and
 * toggleMaximized() go straight to the window facility. Both targets are shared, process-wide
 * pointers that setTargets() fills; until then the actions do nothing.
 */
#include "ui/window/orvex_window_actions.h"

#include "common/qml_singleton.h"

#include "host_channels/method_channel.h"
#include "host_channels/orvex_window_facility.h"

namespace {
struct Targets {
    MethodChannelRegistry *channels = nullptr;
    OrvexWindowFacility *window = nullptr;
};

Targets &targets()
{
    // Created on first use with both pointers null. The pointers are not owned: nothing here
    // deletes their objects.
    static Targets value;
    return value;
}
} // namespace

OrvexWindowActions::OrvexWindowActions(QObject *parent) : QObject(parent) {}

OrvexWindowActions *OrvexWindowActions::instance()
{
    // Created once and never deleted, so C++ callers and QML share one object for the life of the
    // process.
    static auto *actions = new OrvexWindowActions();
    return actions;
}

OrvexWindowActions *OrvexWindowActions::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

void OrvexWindowActions::setTargets(MethodChannelRegistry *channels, OrvexWindowFacility *window)
{
    targets() = Targets{channels, window};
}

QString OrvexWindowActions::channelMethod(Action action)
{
    switch (action) {
    case Action::Close:
        return QStringLiteral("close");
    case Action::Minimize:
        return QStringLiteral("minimize");
    case Action::Zoom:
        break;
    }
    // Zoom leaves the switch to arrive here, which also gives a value outside the enum a defined
    // result.
    return QStringLiteral("toggleZoom");
}

QCoro::Task<> OrvexWindowActions::perform(Action action)
{
    MethodChannelRegistry *channels = targets().channels;
    if (channels) {
        const QString method = channelMethod(action);
        const MethodCallResult result = co_await channels->invoke(OrvexChannels::window, method);
        // Any value counts as handled; its content is not looked at. Acting again here would undo
        // a zoom the host has just toggled.
        if (result.isValue())
            co_return;
    }
    // No handler, "not implemented" or an error: the facility acts itself.
    fallBack(action);
}

void OrvexWindowActions::fallBack(Action action)
{
    // Read anew after the wait in perform(), so a window set in the meantime is the one used.
    OrvexWindowFacility *window = targets().window;
    if (!window)
        return;
    switch (action) {
    case Action::Close:
        window->close();
        return;
    case Action::Minimize:
        window->minimize();
        return;
    case Action::Zoom:
        toggleMaximized();
        return;
    }
}

void OrvexWindowActions::startDrag()
{
    if (OrvexWindowFacility *window = targets().window)
        window->startDragging();
}

void OrvexWindowActions::toggleMaximized()
{
    OrvexWindowFacility *window = targets().window;
    if (!window)
        return;
    if (window->isMaximized())
        window->unmaximize();
    else
        window->maximize();
}
