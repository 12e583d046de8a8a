/*
 * Merges networks that share a name and puts them in display order. sortNetworks deduplicates
 * first, so its comparison sees each name once.
 */
#include "device_setup/wifi/wifi_network_order.h"

#include <QHash>

#include <algorithm>

namespace {
int signalOf(const WifiNetwork &network) { return network.signalPercent.value_or(-1); }
} // namespace

QList<WifiNetwork> deduplicateNetworks(const QList<WifiNetwork> &networks)
{
    QList<WifiNetwork> result;
    // Holds positions in result, not pointers, because append may move the elements.
    QHash<QString, qsizetype> indexByName;
    for (const WifiNetwork &network : networks) {
        const auto found = indexByName.constFind(network.ssid);
        if (found == indexByName.constEnd()) {
            indexByName.insert(network.ssid, result.size());
            result.append(network);
            continue;
        }
        WifiNetwork &kept = result[*found];
        // Signals of absent, 40 and 70 end as 70. The wired flag stays that of the first entry.
        if (signalOf(network) > signalOf(kept))
            kept.signalPercent = network.signalPercent;
        kept.secure = kept.secure || network.secure;
        kept.connected = kept.connected || network.connected;
    }
    return result;
}

QList<WifiNetwork> sortNetworks(const QList<WifiNetwork> &networks)
{
    QList<WifiNetwork> result = deduplicateNetworks(networks);
    // A key counts only when the earlier ones tie: a connected network at 20 precedes a hotspot at
    // 90, which precedes another network at 95. Full ties keep first-seen order.
    std::stable_sort(result.begin(), result.end(), [](const WifiNetwork &a, const WifiNetwork &b) {
        if (a.connected != b.connected)
            return a.connected;
        if (a.recommended() != b.recommended())
            return a.recommended();
        return signalOf(a) > signalOf(b);
    });
    return result;
}
