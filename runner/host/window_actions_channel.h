#pragma once

#include "host/host_window_backend.h"

#include <optional>

class MethodChannelRegistry;
class QString;

// "orvexdeck/window": "close", "minimize" and "toggleZoom" perform the native action and
// answer null; any other method answers "not implemented"; once the window is gone
// every call answers the error "window_unavailable". The window is held weakly and
// every action runs in a call queued after the delivering call has returned.
void registerWindowActionsChannel(MethodChannelRegistry &registry, HostWindowBackend *window);

// The standard button a channel method drives; none for other names.
std::optional<HostWindowButton> windowActionButton(const QString &method);

// Clicks the standard button when the window has one, making sure the action happened
// (minimise, zoom); without the button the window acts directly.
void performNativeWindowButton(HostWindowBackend &window, HostWindowButton button);
