#include "device_setup/discovery/device_discovery_reply.h"

std::optional<DiscoveredDevice> parseDeviceDiscoveryResponse(const QString &text, const QHostAddress &address,
                                                             bool isLocal, int port)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String(kDefaultDeviceDiscoveryProbeText))
        return std::nullopt;
    const qsizetype colon = trimmed.indexOf(u':');
    if (colon <= 0 || colon == trimmed.size() - 1)
        return std::nullopt;
    const QString productType = trimmed.left(colon).trimmed();
    const QString serial = trimmed.mid(colon + 1).trimmed();
    if (productType.isEmpty() || serial.isEmpty())
        return std::nullopt;
    return DiscoveredDevice{productType, serial, address, port, QDateTime::currentDateTime(), isLocal};
}
