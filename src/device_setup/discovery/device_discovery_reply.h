#pragma once

#include "device_setup/discovery/discovered_device.h"

#include <QHostAddress>
#include <QString>

#include <optional>

// The probe text robots answer to unless the environment names another one.
inline constexpr auto kDefaultDeviceDiscoveryProbeText = "PELMA_NET_DISCOVER";

// A reply "<product type>:<serial>" (split at the first colon, both parts trimmed and
// non-empty) as a device seen at address and port now. The default probe text is never
// a reply, whatever probe text is configured (a host's own broadcast comes back to it).
std::optional<DiscoveredDevice> parseDeviceDiscoveryResponse(const QString &text, const QHostAddress &address,
                                                             bool isLocal, int port);
