#pragma once

#include <QString>

// What a discoverer sends, and where: read from the environment once, when the
// discoverer is made.
struct DeviceDiscoverySettings {
    static constexpr int kDefaultPort = 9027;

    QString probeText;
    int port = kDefaultPort;

    // BREVIAN_APP_DISCOVER_MESSAGE (used as set, not trimmed) or the default probe text;
    // BREVIAN_APP_DISCOVERY_PORT when set, else BREVIAN_FIND_DEVICE_PORT, as a decimal
    // port number; a value that is no port number gives 9027 (the second variable is
    // not consulted once the first is set).
    static DeviceDiscoverySettings fromEnvironment();
};
