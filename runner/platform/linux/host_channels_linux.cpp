#include "platform/host_channels.h"

// On Linux neither host channel is served: the window buttons fall back to the
// window-management facility and the Wi-Fi scan goes through NetworkManager inside
// the application, so no handler is installed here.
void registerHostChannels(MethodChannelRegistry &, QQuickWindow &) {}
