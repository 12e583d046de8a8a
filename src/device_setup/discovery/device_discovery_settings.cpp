#include "device_setup/discovery/device_discovery_settings.h"

#include "common/environment.h"
#include "device_setup/discovery/device_discovery_reply.h"

namespace {

// A decimal port number, optionally signed; out of 1..65535 it is no port at all (a
// larger value would otherwise wrap round to some other port).
int portOrDefault(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    const bool plainDigits = !text.isEmpty() && !text.at(0).isSpace() && !text.back().isSpace();
    if (!ok || !plainDigits || value < 1 || value > 65535)
        return DeviceDiscoverySettings::kDefaultPort;
    return int(value);
}

} // namespace

DeviceDiscoverySettings DeviceDiscoverySettings::fromEnvironment()
{
    DeviceDiscoverySettings settings;
    settings.probeText = OrvexEnvironment::raw("BREVIAN_APP_DISCOVER_MESSAGE")
                             .value_or(QString::fromLatin1(kDefaultDeviceDiscoveryProbeText));
    std::optional<QString> port = OrvexEnvironment::raw("BREVIAN_APP_DISCOVERY_PORT");
    if (!port)
        port = OrvexEnvironment::raw("BREVIAN_FIND_DEVICE_PORT");
    if (port)
        settings.port = portOrDefault(*port);
    return settings;
}
