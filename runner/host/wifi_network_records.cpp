#include "host/wifi_network_records.h"

#include <QHash>
#include <QVariantMap>

#include <algorithm>

namespace {

const QString robotHotspotPrefix = QStringLiteral("ZQ-");

QVariantMap networkRecord(const QString &ssid, int signalPercent, bool secure, bool connected)
{
    return QVariantMap{
        {QStringLiteral("ssid"), ssid},
        {QStringLiteral("signalPercent"), signalPercent},
        {QStringLiteral("secure"), secure},
        {QStringLiteral("connected"), connected},
    };
}

struct SortKey {
    bool connected;
    bool robotHotspot;
    int signalPercent;
};

SortKey sortKeyOf(const QVariantMap &record)
{
    const QVariant signal = record.value(QStringLiteral("signalPercent"));
    return {record.value(QStringLiteral("connected")).toBool(),
            record.value(QStringLiteral("ssid")).toString().startsWith(robotHotspotPrefix),
            signal.isValid() ? signal.toInt() : -1};
}

bool comesBefore(const QVariantMap &a, const QVariantMap &b)
{
    const SortKey left = sortKeyOf(a);
    const SortKey right = sortKeyOf(b);
    if (left.connected != right.connected)
        return left.connected;
    if (left.robotHotspot != right.robotHotspot)
        return left.robotHotspot;
    return left.signalPercent > right.signalPercent;
}

} // namespace

int wifiSignalPercent(int rssiDbm)
{
    return std::clamp(2 * (rssiDbm + 100), 0, 100);
}

QVariantList currentWifiNetworkRecords(const std::optional<WifiInterfaceReading> &interface)
{
    if (!interface || interface->ssid.isEmpty())
        return {};
    return {networkRecord(interface->ssid, wifiSignalPercent(interface->rssiDbm), interface->secure, true)};
}

QVariantList scannedWifiNetworkRecords(const std::optional<WifiInterfaceReading> &interface,
                                       const std::optional<QList<WifiScannedNetwork>> &scan)
{
    if (!interface || !scan)
        return {};
    // The strongest access point per name, in the order the names were first seen.
    QList<WifiScannedNetwork> kept;
    QHash<QString, qsizetype> keptIndex;
    for (const WifiScannedNetwork &network : *scan) {
        if (network.ssid.isEmpty())
            continue;
        const auto found = keptIndex.constFind(network.ssid);
        if (found == keptIndex.constEnd()) {
            keptIndex.insert(network.ssid, kept.size());
            kept.append(network);
        } else if (kept[*found].rssiDbm < network.rssiDbm) {
            kept[*found] = network;
        }
    }
    QList<QVariantMap> records;
    records.reserve(kept.size());
    for (const WifiScannedNetwork &network : kept) {
        records.append(networkRecord(network.ssid, wifiSignalPercent(network.rssiDbm), !network.supportsOpenMode,
                                     network.ssid == interface->ssid));
    }
    std::stable_sort(records.begin(), records.end(), comesBefore);

    QVariantList result;
    result.reserve(records.size() + 1);
    const bool currentMissing = !interface->ssid.isEmpty() && !keptIndex.contains(interface->ssid);
    if (currentMissing)
        result.append(currentWifiNetworkRecords(interface));
    for (const QVariantMap &record : std::as_const(records))
        result.append(record);
    return result;
}

QVariantList scanWifiNetworks(WifiInterfaceClient &client)
{
    const std::optional<WifiInterfaceReading> interface = client.defaultInterface();
    if (!interface)
        return {};
    return scannedWifiNetworkRecords(interface, client.scanForNetworks());
}
