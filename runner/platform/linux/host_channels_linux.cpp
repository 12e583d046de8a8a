#include "platform/host_channels.h"

#include "host/window_actions_channel.h"
#include "platform/linux/quick_window_backend.h"

#include <QQuickWindow>

// The window buttons go through "orvexdeck/window" like on every desktop host. No
// "orvexdeck/wifi" handler: Linux does not hide Wi-Fi names behind a location
// permission, and the application reads them from NetworkManager itself.
void registerHostChannels(MethodChannelRegistry &registry, QQuickWindow &window)
{
    registerWindowActionsChannel(registry, new QuickWindowBackend(&window));
}
