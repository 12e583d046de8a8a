/*
 * Turns network and device records into string-keyed maps for the views and rebuilds records from
 * maps the views hand back. The map keys are the contract between the two directions, so a key
 * renamed in one function has to change in its counterpart too. Entries computed on the way out,
 * such as the bars or the simulator key, are not read back, because the record can derive them
 * again. No state is kept here.
 */
#include "hub/setup_wizard/setup_wizard_values.h"

#include "device_setup/login/device_identity.h"

#include <algorithm>

QVariantMap wifiNetworkValue(const WifiNetwork &network)
{
    return QVariantMap{
        {QStringLiteral("ssid"), network.ssid},
        {QStringLiteral("signalPercent"), network.signalPercent ? QVariant(*network.signalPercent) : QVariant()},
        {QStringLiteral("secure"), network.secure},
        {QStringLiteral("connected"), network.connected},
        {QStringLiteral("wired"), network.wired},
        {QStringLiteral("recommended"), network.recommended()},
        {QStringLiteral("bars"), wifiSignalBars(network.signalPercent)},
    };
}

WifiNetwork wifiNetworkFromValue(const QVariantMap &value)
{
    WifiNetwork network;
    network.ssid = value.value(QStringLiteral("ssid")).toString();
    const QVariant signal = value.value(QStringLiteral("signalPercent"));
    // An unknown signal travels as an invalid variant. Reading it with toInt() would give 0, a
    // known and very weak signal, so the field stays empty instead.
    if (signal.isValid() && !signal.isNull())
        network.signalPercent = signal.toInt();
    // A map without this key counts as a secured network; the other flags fall back to false.
    network.secure = value.value(QStringLiteral("secure"), true).toBool();
    network.connected = value.value(QStringLiteral("connected")).toBool();
    network.wired = value.value(QStringLiteral("wired")).toBool();
    return network;
}

int wifiSignalBars(std::optional<int> signalPercent)
{
    if (!signalPercent)
        return 0;
    // Adding 24 before the integer division rounds up: 25 gives 49 / 25 = 1 and 26 gives 50 / 25 =
    // 2. The clamp lifts 0 to one bar and holds readings above 100 at four.
    const int bars = (*signalPercent + 24) / 25;
    return std::clamp(bars, 1, 4);
}

std::optional<WifiNetwork> preferredWifiNetwork(const QList<WifiNetwork> &networks)
{
    if (networks.isEmpty())
        return std::nullopt;
    for (const WifiNetwork &network : networks) {
        if (network.connected)
            return network;
    }
    for (const WifiNetwork &network : networks) {
        if (network.recommended())
            return network;
    }
    return networks.first();
}

QString simulatorKey(const DiscoveredDevice &device)
{
    return device.serial + u'@' + device.address.toString();
}

QVariantMap discoveredDeviceValue(const DiscoveredDevice &device)
{
    return QVariantMap{
        {QStringLiteral("productType"), device.productType},
        {QStringLiteral("serial"), device.serial},
        {QStringLiteral("address"), device.address.toString()},
        {QStringLiteral("port"), device.port},
        {QStringLiteral("simKey"), simulatorKey(device)},
    };
}

DiscoveredDevice discoveredDeviceFromValue(const QVariantMap &value)
{
    DiscoveredDevice device;
    device.productType = value.value(QStringLiteral("productType")).toString();
    device.serial = value.value(QStringLiteral("serial")).toString();
    device.address = QHostAddress(value.value(QStringLiteral("address")).toString());
    device.port = value.value(QStringLiteral("port")).toInt();
    return device;
}

bool isSameDiscoveredDevice(const DiscoveredDevice &a, const DiscoveredDevice &b)
{
    return deviceIdentityKey(a) == deviceIdentityKey(b) && a.address.toString() == b.address.toString();
}
