#include "platform/host_channels.h"

#include "host/window_actions_channel.h"
#include "platform/linux/mobile_network_channel_linux.h"
#include "platform/linux/quick_window_backend.h"

#include <QQuickWindow>

// The window buttons go through "orvexdeck/window" like on every desktop host. No
// "orvexdeck/wifi" handler: Linux does not hide Wi-Fi names behind a location
// permission, and the application reads them from NetworkManager itself. The phone
// layout's "orvexdeck/mobile_network" is served over nmcli, so a Linux laptop in phone
// mode can join a robot's hotspot.
void registerHostChannels(MethodChannelRegistry &registry, QQuickWindow &window)
{
    registerWindowActionsChannel(registry, new QuickWindowBackend(&window));
    registerLinuxMobileNetworkChannel(registry);
}
