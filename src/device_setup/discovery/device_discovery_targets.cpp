/*
 * Builds the address lists that a device scan probes: broadcast, direct and sweep targets. Two
 * sources feed them: the parsed output of an ifconfig run, and Qt's own interface list, which is
 * kept here without netmasks. The functions ending in From only choose among data passed to them,
 * while the coroutines at the end fetch that data and call them. Lists are gathered in a
 * TargetList, so they keep discovery order without duplicates. A failed ifconfig run counts as no
 * interfaces: broadcast and direct lists then rest on the system addresses, and the sweep list is
 * empty.
 */
#include "device_setup/discovery/device_discovery_targets.h"

#include "device_setup/wifi/wifi_command_runner.h"

#include <QNetworkInterface>
#include <QSet>
#include <QStandardPaths>

#include <chrono>

namespace {

const QString kLoopbackTarget = QStringLiteral("127.0.0.1");

// Addresses kept once, in first-seen order.
class TargetList {
public:
    void add(const QString &address)
    {
        if (address.isEmpty() || seen_.contains(address))
            return;
        seen_.insert(address);
        list_.append(address);
    }
    // Usable addresses, and the loopback address.
    void addTarget(const QString &address)
    {
        // isUsableIPv4Address rejects 127.x, so loopback needs its own test to get in.
        if (address == kLoopbackTarget || isUsableIPv4Address(address))
            add(address);
    }
    qsizetype size() const { return list_.size(); }
    // Moves the list out but leaves seen_ filled, so the object is finished afterwards: adding an
    // address it had before would be ignored.
    QStringList take() { return std::move(list_); }

private:
    QStringList list_;
    QSet<QString> seen_;
};

QString ifconfigProgram()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("ifconfig"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("ifconfig"),
                                               {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

// The raw output of a successful ifconfig run, or nothing.
QCoro::Task<std::optional<QString>> runIfconfig()
{
    const QString program = ifconfigProgram();
    if (program.isEmpty())
        co_return std::nullopt;
    // An exception from the run ends here as no output, so callers have just one kind of failure
    // to handle and can fall back to the system list.
    try {
        WifiCommand command{program, {}, std::chrono::milliseconds(1000), {}};
        auto running = runWifiCommand(command);
        const WifiCommandResult result = co_await running;
        // A failing exit code discards the output even if something was printed, so a partial
        // interface list is not used.
        if (result.exitCode != 0)
            co_return std::nullopt;
        co_return result.standardOutput;
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace

QList<SystemInterfaceAddresses> listSystemInterfaces()
{
    QList<SystemInterfaceAddresses> list;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        SystemInterfaceAddresses entry{interface.name(), {}};
        for (const QNetworkAddressEntry &address : interface.addressEntries())
            if (address.ip().protocol() == QAbstractSocket::IPv4Protocol)
                entry.addresses.append(address.ip());
        // An interface without IPv4 addresses still gets an entry, with an empty address list.
        list.append(entry);
    }
    return list;
}

QCoro::Task<QList<Ipv4InterfaceInfo>> ifconfigInterfaces()
{
    auto running = runIfconfig();
    const std::optional<QString> output = co_await running;
    co_return output ? parseIfconfigInterfaces(*output) : QList<Ipv4InterfaceInfo>();
}

QStringList broadcastTargetsFrom(const QList<Ipv4InterfaceInfo> &ifconfig, const QList<SystemInterfaceAddresses> &system)
{
    TargetList targets;
    targets.add(kLoopbackTarget);
    bool fromIfconfig = false;
    for (const Ipv4InterfaceInfo &interface : ifconfig) {
        const std::optional<QString> broadcast =
            interface.broadcast ? interface.broadcast : computeBroadcastAddress(interface.address, interface.netmask);
        if (broadcast && ipv4ToInt(*broadcast)) {
            targets.add(*broadcast);
            fromIfconfig = true;
        }
    }
    if (fromIfconfig)
        return targets.take();
    for (const SystemInterfaceAddresses &interface : system)
        for (const QHostAddress &address : interface.addresses) {
            if (address.isLoopback() || address.isLinkLocal() || !isUsableIPv4Address(address.toString()))
                continue;
            targets.add(intToIPv4((address.toIPv4Address() & 0xffffff00u) | 0xffu));
        }
    targets.add(QStringLiteral("255.255.255.255"));
    return targets.take();
}

QStringList directTargetsFrom(const QList<SystemInterfaceAddresses> &system, const QList<Ipv4InterfaceInfo> &ifconfig)
{
    TargetList targets;
    targets.add(kLoopbackTarget);
    for (const SystemInterfaceAddresses &interface : system) {
        if (isExcludedInterface(interface.name))
            continue;
        for (const QHostAddress &address : interface.addresses)
            if (isUsableIPv4Address(address.toString()))
                targets.addTarget(address.toString());
    }
    // Loopback is already in the list, so only a size above 1 means that a system interface gave
    // an address.
    if (targets.size() > 1)
        return targets.take();
    for (const Ipv4InterfaceInfo &interface : ifconfig)
        targets.addTarget(interface.address);
    return targets.take();
}

QStringList sweepTargetsFrom(const QList<Ipv4InterfaceInfo> &ifconfig, int maxHostsPerSubnet, int maxTotal)
{
    TargetList targets;
    for (const Ipv4InterfaceInfo &interface : ifconfig) {
        for (const QString &host : enumerateSubnetHosts(interface.address, interface.netmask, maxHostsPerSubnet)) {
            // Tested before each add, so the limit spans all interfaces and earlier ones use it up
            // first. Duplicates take no room, and a limit of 0 gives an empty list.
            if (targets.size() >= maxTotal)
                return targets.take();
            targets.add(host);
        }
    }
    return targets.take();
}

QCoro::Task<QStringList> defaultDeviceDiscoveryTargets()
{
    auto loading = ifconfigInterfaces();
    const QList<Ipv4InterfaceInfo> ifconfig = co_await loading;
    co_return broadcastTargetsFrom(ifconfig, listSystemInterfaces());
}

QCoro::Task<QStringList> defaultDeviceDiscoveryDirectTargets()
{
    const QList<SystemInterfaceAddresses> system = listSystemInterfaces();
    // A trial with no ifconfig data: if the system addresses are enough, the ifconfig process is
    // not started at all.
    bool systemGaveTargets = directTargetsFrom(system, {}).size() > 1;
    if (systemGaveTargets)
        co_return directTargetsFrom(system, {});
    auto loading = ifconfigInterfaces();
    const QList<Ipv4InterfaceInfo> ifconfig = co_await loading;
    co_return directTargetsFrom(system, ifconfig);
}

// There is no fallback to the system list, because enumerating a subnet needs a netmask and only
// ifconfig supplies one.
QCoro::Task<QStringList> defaultDeviceDiscoverySweepTargets(int maxHostsPerSubnet, int maxTotal)
{
    auto loading = ifconfigInterfaces();
    const QList<Ipv4InterfaceInfo> ifconfig = co_await loading;
    co_return sweepTargetsFrom(ifconfig, maxHostsPerSubnet, maxTotal);
}
