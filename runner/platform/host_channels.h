#pragma once

class MethodChannelRegistry;
class QQuickWindow;

// Installs this platform's handlers for the host channels ("orvexdeck/window",
// "orvexdeck/wifi").
void registerHostChannels(MethodChannelRegistry &registry, QQuickWindow &window);
