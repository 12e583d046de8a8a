#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One IPv4 interface as `ifconfig` prints it.
struct Ipv4InterfaceInfo {
    QString address;                  // dotted
    QString netmask;                  // as printed: dotted, or "0x" and hexadecimal digits
    std::optional<QString> broadcast; // dotted, when printed
    bool operator==(const Ipv4InterfaceInfo &) const = default;
};

// The IPv4 interfaces of `ifconfig` output (macOS and Linux net-tools formats) that are
// up, can broadcast and are not excluded, with a usable address.
QList<Ipv4InterfaceInfo> parseIfconfigInterfaces(const QString &output);

// Loopback, tunnel, bridge, container and peer-to-peer interfaces: never scanned.
bool isExcludedInterface(const QString &name);

// Four bytes; not 0.x or 127.x, not link-local, below multicast.
bool isUsableIPv4Address(const QString &address);

std::optional<quint32> ipv4ToInt(const QString &address);
// "0x"/"0X" and hexadecimal digits, or a dotted quad.
std::optional<quint32> netmaskToInt(const QString &netmask);
QString intToIPv4(quint32 value);
std::optional<QString> computeBroadcastAddress(const QString &address, const QString &netmask);

// Every host address of the subnet of address (ascending, the network and broadcast
// addresses and address itself left out). Empty when either text does not parse, the
// prefix is outside 16..30, or the subnet has more than maxHostsPerSubnet hosts.
QStringList enumerateSubnetHosts(const QString &address, const QString &netmask, int maxHostsPerSubnet = 1024);
