#include "device_setup/wifi/wired_connections.h"

#include <QNetworkInterface>

namespace {

bool hasRoutableAddress(const QNetworkInterface &interface)
{
    for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
        const QHostAddress address = entry.ip();
        if (!address.isNull() && !address.isLoopback() && !address.isLinkLocal())
            return true;
    }
    return false;
}

} // namespace

QList<WifiNetwork> activeWiredConnections()
{
    QList<WifiNetwork> wired;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        if (interface.type() != QNetworkInterface::Ethernet || flags.testFlag(QNetworkInterface::IsLoopBack)
            || !flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || !hasRoutableAddress(interface))
            continue;
        WifiNetwork network;
        network.ssid = interface.humanReadableName();
        network.secure = false;
        network.connected = true;
        network.wired = true;
        wired.append(network);
    }
    return wired;
}
