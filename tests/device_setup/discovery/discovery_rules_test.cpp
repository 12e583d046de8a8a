/*
 * Checks the rules behind device discovery on fixed inputs, without sending a datagram. One group
 * covers what happens to a reply: its text is split into type and serial, the device gets a
 * normalised key, and sightings are merged to one entry and sorted. The other covers what a scan
 * needs beforehand: interfaces read from ifconfig text, the broadcast, direct and sweep addresses
 * derived from them, and the probe text and port. The tests share only constant samples and small
 * builders; the settings test alone sets environment variables, through a scoped helper.
 */
#include "device_setup/discovery/device_discovery_reply.h"
#include "device_setup/discovery/device_discovery_settings.h"
#include "device_setup/discovery/device_discovery_targets.h"
#include "device_setup/discovery/discovered_device_merge.h"
#include "device_setup/discovery/ipv4_interfaces.h"
#include "device_setup/login/device_identity.h"

#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

QHostAddress ip(const char *text) { return QHostAddress(QString::fromLatin1(text)); }

// Two devices built with the defaults tie on port 9027 and on a sighting time of 1000 ms, so a
// merge case need only spell out the field that is to decide it.
DiscoveredDevice device(const char *type, const char *serial, const char *address, int port = 9027,
                        qint64 seenAtMs = 1000, bool isLocal = false)
{
    return DiscoveredDevice{QString::fromUtf8(type), QString::fromUtf8(serial), ip(address), port,
                            QDateTime::fromMSecsSinceEpoch(seenAtMs), isLocal};
}

TEST(DiscoveryReply, ParsesAtTheFirstColonAndTrims)
{
    // The input has two colons and blanks on both sides of the first. Only the first colon splits,
    // so the second stays in the serial, and each half is trimmed by itself: "DEMO_A1" and
    // "sn-00:42". Address, port and local mark come from the caller, not from the text.
    const auto parsed = parseDeviceDiscoveryResponse(QStringLiteral("  DEMO_A1 : sn-00:42 \n"), ip("10.0.0.5"), true, 40000);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->productType, QStringLiteral("DEMO_A1"));
    EXPECT_EQ(parsed->serial, QStringLiteral("sn-00:42"));
    EXPECT_EQ(parsed->address, ip("10.0.0.5"));
    EXPECT_EQ(parsed->port, 40000);
    EXPECT_TRUE(parsed->isLocal);
    EXPECT_TRUE(parsed->seenAt.isValid());
    // The key is stricter than the stored serial: "sn-00:42" loses its dash and colon and is
    // upper-cased to SN0042, while the device keeps the serial as it was sent.
    EXPECT_EQ(deviceIdentityKey(*parsed), QStringLiteral("DEMO_A1:SN0042"));
}

TEST(DiscoveryReply, IgnoresWhatIsNoReply)
{
    // The first two texts are the probe itself, which a scan can receive back, with and without
    // blanks around it. The others lack a colon or have a half that is empty once trimmed, as in
    // "X: ".
    for (const char *text : {"PELMA_NET_DISCOVER", "  PELMA_NET_DISCOVER ", "", "   ", ":X", "X:", "X", "X: ", " :X"})
        EXPECT_FALSE(parseDeviceDiscoveryResponse(QString::fromUtf8(text), ip("10.0.0.5"), false, 9027)) << text;
    // Invalid UTF-8 is read with replacement characters, not dropped.
    const auto replaced = parseDeviceDiscoveryResponse(QString::fromUtf8("T\xff:1"), ip("10.0.0.5"), false, 9027);
    ASSERT_TRUE(replaced);
    // The bad byte is already U+FFFD when the parser sees the text, since QString::fromUtf8
    // replaces it. The parser must take that character as an ordinary part of the type.
    EXPECT_EQ(replaced->productType, QStringLiteral("T\uFFFD"));
}

TEST(DiscoveryReply, DeviceKeysNormaliseTypeAndSerial)
{
    struct Case {
        const char *type;
        const char *serial;
        const char *key;
    };
    // In the type, a run of blanks or dashes becomes one underscore, so "Demo--A1" and "demo a1"
    // share a key. In the serial such characters vanish: "s/n:1" gives SN1. A serial with no
    // letter or digit would end up empty, and devices of one type would then collide, so it is
    // kept in its trimmed form, as "--" or "-+-".
    for (const Case &c : {Case{"demo a1", "sn-1", "DEMO_A1:SN1"}, Case{"DEMO-A1", "SN 1", "DEMO_A1:SN1"},
                          Case{"Demo--A1", "sn_1", "DEMO_A1:SN1"}, Case{"demo  \t a1", "s/n:1", "DEMO_A1:SN1"},
                          Case{"X", "--", "X:--"}, Case{"X", " -+- ", "X:-+-"}})
        EXPECT_EQ(deviceIdentityKey(device(c.type, c.serial, "10.0.0.1")), QString::fromUtf8(c.key)) << c.type;
}

TEST(DiscoveryMerge, AddressPriorities)
{
    struct Case {
        const char *address;
        int priority;
    };
    for (const Case &c : {Case{"10.1.2.3", 3}, Case{"172.16.0.1", 3}, Case{"172.31.255.1", 3}, Case{"172.15.0.1", 2},
                          Case{"172.32.0.1", 2}, Case{"192.168.7.7", 3}, Case{"192.169.0.1", 2}, Case{"8.8.8.8", 2},
                          Case{"127.0.0.1", 1}, Case{"127.9.9.9", 1}, Case{"169.254.3.4", 0}, Case{"::1", 0},
                          Case{"fe80::1", 0}})
        EXPECT_EQ(deviceAddressPriority(ip(c.address)), c.priority) << c.address;
}

TEST(DiscoveryMerge, KeepsThePreferredAddressAndTheLocalMark)
{
    // The result of mergeDevice tells whether the entry changed in a way that counts. A new
    // device, a better address or a new local mark gives true.
    DiscoveredDeviceMap devices;
    // Same device under three spellings of its type: one entry.
    EXPECT_TRUE(mergeDevice(devices, device("demo a1", "7", "169.254.3.4", 9027, 1000)));
    // Address and port are the same and only the sighting is later, so this is no change.
    // Reporting one would make every repeated reply look like news.
    EXPECT_FALSE(mergeDevice(devices, device("DEMO-A1", "7", "169.254.3.4", 9027, 2000)));
    EXPECT_TRUE(mergeDevice(devices, device("Demo--A1", "7", "10.0.0.5", 9027, 3000)));
    EXPECT_FALSE(mergeDevice(devices, device("demo a1", "7", "169.254.3.4", 9027, 500)));
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices.values().first().address, ip("10.0.0.5"));

    // A loopback reply marks the entry local and keeps the LAN address.
    DiscoveredDeviceMap both;
    EXPECT_TRUE(mergeDevice(both, device("T", "1", "192.168.1.20", 9027, 1000)));
    EXPECT_TRUE(mergeDevice(both, device("T", "1", "127.0.0.1", 9027, 1100, true)));
    EXPECT_FALSE(mergeDevice(both, device("T", "1", "127.0.0.1", 9027, 1200, true)));
    ASSERT_EQ(both.size(), 1);
    EXPECT_EQ(both.values().first().address, ip("192.168.1.20"));
    EXPECT_TRUE(both.values().first().isLocal);
    // A better address later keeps the mark.
    EXPECT_TRUE(mergeDevice(both, device("T", "1", "192.168.1.20", 9000, 1300)));
    EXPECT_EQ(both.values().first().port, 9000);
    // The last candidate was not local and still replaced the entry, since port 9000 is lower than
    // 9027. The mark must be carried over from the old entry, not copied from the winner.
    EXPECT_TRUE(both.values().first().isLocal);
}

TEST(DiscoveryMerge, EqualPriorityPrefersTheLowerPortThenTheEarlierSighting)
{
    struct Case {
        const char *name;
        DiscoveredDevice existing;
        DiscoveredDevice candidate;
        bool replaced;
    };
    const Case cases[] = {
        {"lower port wins", device("T", "1", "10.0.0.5", 40000), device("T", "1", "10.0.0.6", 9027), true},
        {"higher port loses", device("T", "1", "10.0.0.5", 9027), device("T", "1", "10.0.0.6", 40000), false},
        {"earlier sighting wins", device("T", "1", "10.0.0.5", 9027, 2000), device("T", "1", "10.0.0.6", 9027, 1000), true},
        {"same time keeps", device("T", "1", "10.0.0.5", 9027, 2000), device("T", "1", "10.0.0.6", 9027, 2000), false},
        {"priority first", device("T", "1", "8.8.8.8", 1), device("T", "1", "10.0.0.6", 60000, 9000), true},
    };
    for (const Case &c : cases) {
        DiscoveredDeviceMap devices;
        mergeDevice(devices, c.existing);
        EXPECT_EQ(mergeDevice(devices, c.candidate), c.replaced) << c.name;
        // The candidate has another address than the existing device in each case, so the stored
        // address shows which of the two is in the map, independently of the returned flag.
        EXPECT_EQ(devices.values().first().address, (c.replaced ? c.candidate : c.existing).address) << c.name;
    }
}

TEST(DiscoveryMerge, SortsByTypeSerialAndAddressText)
{
    QList<DiscoveredDevice> list{
        device("b", "1", "10.0.0.1"),      device("B", "2", "10.0.0.1"), device("A", "2", "10.0.0.9"),
        device("A", "2", "10.0.0.10"),     device("A", "10", "10.0.0.1"), device("A", "1", "10.0.0.1"),
    };
    sortDiscoveredDevices(list);
    QStringList order;
    for (const DiscoveredDevice &d : list)
        order << d.productType + u'/' + d.serial + u'/' + d.address.toString();
    EXPECT_EQ(order, (QStringList{"A/1/10.0.0.1", "A/10/10.0.0.1", "A/2/10.0.0.10", "A/2/10.0.0.9", "B/2/10.0.0.1",
                                  "b/1/10.0.0.1"}));
}

// Only en0 and en1 may yield an address. The second address of en0 is link-local, en5 has a usable
// name and address but lacks the UP and RUNNING flags, and lo0, awdl0, bridge100 and utun3 have
// excluded names. en1 has no broadcast field, so it tests that this field is optional.
const char *kMacIfconfig = R"(lo0: flags=8049<UP,LOOPBACK,RUNNING,MULTICAST> mtu 16384
	inet 127.0.0.1 netmask 0xff000000
en0: flags=8863<UP,BROADCAST,SMART,RUNNING,SIMPLEX,MULTICAST> mtu 1500
	ether 3c:22:fb:00:00:01
	inet6 fe80::1%en0 prefixlen 64 secured scopeid 0x4
	inet 192.168.1.23 netmask 0xffffff00 broadcast 192.168.1.255
	inet 169.254.7.7 netmask 0xffff0000 broadcast 169.254.255.255
en5: flags=8822<BROADCAST,SMART,SIMPLEX,MULTICAST> mtu 1500
	inet 10.9.9.9 netmask 0xffffff00 broadcast 10.9.9.255
awdl0: flags=8943<UP,BROADCAST,RUNNING,PROMISC,SIMPLEX,MULTICAST> mtu 1484
	inet 10.8.8.8 netmask 0xffffff00 broadcast 10.8.8.255
bridge100: flags=8863<UP,BROADCAST,SMART,RUNNING,SIMPLEX,MULTICAST> mtu 1500
	inet 192.168.64.1 netmask 0xffffff00 broadcast 192.168.64.255
utun3: flags=8051<UP,POINTOPOINT,RUNNING,MULTICAST> mtu 1380
	inet 10.7.0.2 --> 10.7.0.1 netmask 0xffffffff
en1: flags=8863<UP,BROADCAST,SMART,RUNNING,SIMPLEX,MULTICAST> mtu 1500
	inet 10.20.30.40 netmask 0xfffffc00
)";

const char *kLinuxIfconfig = R"(docker0: flags=4099<UP,BROADCAST,MULTICAST>  mtu 1500
        inet 172.17.0.1  netmask 255.255.0.0  broadcast 172.17.255.255

eth0: flags=4163<UP,BROADCAST,RUNNING,MULTICAST>  mtu 1500
        inet 192.168.50.12  netmask 255.255.255.0  broadcast 192.168.50.255
        inet6 fe80::a00:27ff:fe4e:66a1  prefixlen 64  scopeid 0x20<link>
        ether 08:00:27:4e:66:a1  txqueuelen 1000  (Ethernet)

lo: flags=73<UP,LOOPBACK,RUNNING>  mtu 65536
        inet 127.0.0.1  netmask 255.0.0.0

veth12ab: flags=4163<UP,BROADCAST,RUNNING,MULTICAST>  mtu 1500
        inet 10.200.0.1  netmask 255.255.255.0  broadcast 10.200.0.255

wlan0: flags=4163<UP,BROADCAST,RUNNING,MULTICAST>  mtu 1500
        inet 0.1.2.3  netmask 255.255.255.0  broadcast 0.1.2.255
        inet 224.0.0.9  netmask 255.255.255.0
        inet 172.20.4.9  netmask 255.255.252.0
)";

TEST(IfconfigInterfaces, ParsesMacOsAndLinuxOutput)
{
    using Info = Ipv4InterfaceInfo;
    // The netmask is kept in the notation it was printed in, hex here and dotted below. A missing
    // broadcast stays nullopt; it is worked out later, when broadcast targets are built.
    EXPECT_EQ(parseIfconfigInterfaces(QString::fromUtf8(kMacIfconfig)),
              (QList<Info>{{"192.168.1.23", "0xffffff00", QStringLiteral("192.168.1.255")},
                           {"10.20.30.40", "0xfffffc00", std::nullopt}}));
    EXPECT_EQ(parseIfconfigInterfaces(QString::fromUtf8(kLinuxIfconfig)),
              (QList<Info>{{"192.168.50.12", "255.255.255.0", QStringLiteral("192.168.50.255")},
                           {"172.20.4.9", "255.255.252.0", std::nullopt}}));
    EXPECT_TRUE(parseIfconfigInterfaces(QString()).isEmpty());
    // Address lines before any interface line belong to none.
    EXPECT_TRUE(parseIfconfigInterfaces(QStringLiteral("\tinet 10.0.0.2 netmask 0xffffff00\n")).isEmpty());
}

TEST(IfconfigInterfaces, ExcludedPrefixes)
{
    // Names match by prefix and regardless of case, as LO1 and Veth0 show. The accepted names
    // below mark the limits: lan0 is not taken for a loopback name, and br0x passes because the
    // bridge prefix includes the dash of br-1a2b.
    for (const char *name : {"lo", "lo0", "LO1", "awdl0", "llw0", "utun2", "tun0", "tap1", "gif0", "stf0",
                             "bridge100", "docker0", "br-1a2b", "veth9", "Veth0"})
        EXPECT_TRUE(isExcludedInterface(QString::fromLatin1(name))) << name;
    for (const char *name : {"en0", "eth0", "wlan0", "wlp3s0", "enp0s3", "lan0", "br0x"})
        EXPECT_FALSE(isExcludedInterface(QString::fromLatin1(name))) << name;
}

TEST(IfconfigInterfaces, AddressArithmetic)
{
    EXPECT_EQ(netmaskToInt(QStringLiteral("0xffffff00")), netmaskToInt(QStringLiteral("255.255.255.0")));
    EXPECT_EQ(netmaskToInt(QStringLiteral("0XFFFFFC00")), std::optional<quint32>(0xfffffc00u));
    EXPECT_FALSE(netmaskToInt(QStringLiteral("0xzz")));
    EXPECT_FALSE(ipv4ToInt(QStringLiteral("1.2.3")));
    EXPECT_FALSE(ipv4ToInt(QStringLiteral("1.2.3.256")));
    // The mask 0xfffffc00 leaves ten host bits, and setting them all gives the broadcast address:
    // the third byte 30 becomes 31 and the last becomes 255.
    EXPECT_EQ(computeBroadcastAddress(QStringLiteral("10.20.30.40"), QStringLiteral("0xfffffc00")),
              std::optional<QString>(QStringLiteral("10.20.31.255")));
    EXPECT_FALSE(computeBroadcastAddress(QStringLiteral("x"), QStringLiteral("255.0.0.0")));
    for (const char *usable : {"10.0.0.1", "192.168.1.1", "223.255.255.254", "169.253.1.1"})
        EXPECT_TRUE(isUsableIPv4Address(QString::fromLatin1(usable))) << usable;
    for (const char *unusable : {"0.1.2.3", "127.0.0.1", "169.254.1.1", "224.0.0.1", "255.255.255.255", "::1", "x"})
        EXPECT_FALSE(isUsableIPv4Address(QString::fromLatin1(unusable))) << unusable;
}

TEST(SubnetHosts, LimitsByPrefixAndSize)
{
    struct Case {
        const char *address;
        const char *netmask;
        int max;
        qsizetype count;
        const char *first;
        const char *last;
    };
    for (const Case &c : {
             // The count leaves out the network address, the broadcast address and the interface's
             // own address, so a /24 gives 256 - 3 = 253 and a /22 gives 1024 - 3 = 1021. A subnet
             // over the maximum gives no hosts at all, not a shortened list. The /15 gives none
             // even with a maximum of 1000000, so a prefix limit applies besides the maximum; the
             // /16 passes when the maximum allows it.
             Case{"192.168.1.10", "255.255.255.0", 1024, 253, "192.168.1.1", "192.168.1.254"},
             Case{"192.168.1.10", "0xffffff00", 1024, 253, "192.168.1.1", "192.168.1.254"},
             Case{"10.20.30.40", "255.255.252.0", 1024, 1021, "10.20.28.1", "10.20.31.254"},
             Case{"10.0.0.1", "255.255.255.252", 1024, 1, "10.0.0.2", "10.0.0.2"},  // /30
             Case{"10.0.0.1", "255.255.255.254", 1024, 0, "", ""},                  // /31
             Case{"10.0.0.1", "255.255.248.0", 1024, 0, "", ""},                    // /21: 2046 hosts
             Case{"10.0.0.1", "255.255.0.0", 1024, 0, "", ""},                      // /16
             Case{"10.0.0.1", "255.255.0.0", 70000, 65533, "10.0.0.2", "10.0.255.254"},
             Case{"10.0.0.1", "255.254.0.0", 1000000, 0, "", ""},                   // /15
             Case{"192.168.1.10", "255.255.255.0", 252, 0, "", ""},                 // over the cap
             Case{"bad", "255.255.255.0", 1024, 0, "", ""},
             Case{"10.0.0.1", "0xnope", 1024, 0, "", ""},
         }) {
        const QStringList hosts = enumerateSubnetHosts(QString::fromLatin1(c.address), QString::fromLatin1(c.netmask), c.max);
        EXPECT_EQ(hosts.size(), c.count) << c.address << ' ' << c.netmask;
        // An empty list has no first or last element to read, so the rows that expect no hosts
        // stop at the count.
        if (c.count > 0) {
            EXPECT_EQ(hosts.first(), QString::fromLatin1(c.first));
            EXPECT_EQ(hosts.last(), QString::fromLatin1(c.last));
            EXPECT_FALSE(hosts.contains(QString::fromLatin1(c.address)));
        }
    }
}

QList<Ipv4InterfaceInfo> slash22s(int count)
{
    QList<Ipv4InterfaceInfo> list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("10.%1.0.1").arg(i + 1), QStringLiteral("255.255.252.0"), std::nullopt});
    return list;
}

TEST(DiscoveryTargets, SweepIsCappedPerSubnetAndInAll)
{
    QList<Ipv4InterfaceInfo> interfaces = slash22s(5);
    interfaces.prepend({QStringLiteral("172.16.0.1"), QStringLiteral("255.255.0.0"), std::nullopt}); // too large
    const QStringList targets = sweepTargetsFrom(interfaces, 1024, 4096);
    EXPECT_EQ(targets.size(), 4096);
    EXPECT_EQ(targets.first(), QStringLiteral("10.1.0.2"));
    // Four whole subnets of 1021 hosts, then the first 12 of the fifth.
    EXPECT_EQ(targets.at(4083), QStringLiteral("10.4.3.254"));
    EXPECT_EQ(targets.last(), QStringLiteral("10.5.0.13"));
    EXPECT_EQ(QSet<QString>(targets.begin(), targets.end()).size(), 4096);
    // The same subnet twice gives its hosts once.
    QList<Ipv4InterfaceInfo> twice{{"192.168.1.10", "255.255.255.0", std::nullopt},
                                   {"192.168.1.11", "0xffffff00", std::nullopt}};
    // Each interface leaves out only its own address, so .10 comes from the second list and .11
    // from the first. Two lists of 253 hosts join to 254, not 252.
    EXPECT_EQ(sweepTargetsFrom(twice, 1024, 4096).size(), 254);
}

TEST(DiscoveryTargets, BroadcastTargetsAndTheirFallbacks)
{
    const QList<SystemInterfaceAddresses> system{
        {QStringLiteral("lo"), {ip("127.0.0.1")}},
        {QStringLiteral("eth0"), {ip("192.168.50.12"), ip("169.254.1.1"), ip("fe80::1")}},
        {QStringLiteral("docker0"), {ip("172.17.0.1")}},
    };
    const QList<Ipv4InterfaceInfo> ifconfig{{"192.168.50.12", "255.255.255.0", QStringLiteral("192.168.50.255")},
                                            {"10.20.30.40", "0xfffffc00", std::nullopt},
                                            {"192.168.50.13", "255.255.255.0", std::nullopt}};
    EXPECT_EQ(broadcastTargetsFrom(ifconfig, system),
              (QStringList{"127.0.0.1", "192.168.50.255", "10.20.31.255"}));
    // No interface from ifconfig: a.b.c.255 of the system's usable addresses (no name
    // excluded here), then the limited broadcast.
    EXPECT_EQ(broadcastTargetsFrom({}, system),
              (QStringList{"127.0.0.1", "192.168.50.255", "172.17.0.255", "255.255.255.255"}));
    EXPECT_EQ(broadcastTargetsFrom({}, {}), (QStringList{"127.0.0.1", "255.255.255.255"}));
}

TEST(DiscoveryTargets, DirectTargetsAndTheirFallback)
{
    const QList<SystemInterfaceAddresses> system{
        {QStringLiteral("lo"), {ip("127.0.0.1")}},
        {QStringLiteral("eth0"), {ip("192.168.50.12"), ip("169.254.1.1")}},
        {QStringLiteral("docker0"), {ip("172.17.0.1")}},
        {QStringLiteral("wlan0"), {ip("10.1.1.1"), ip("192.168.50.12")}},
    };
    const QList<Ipv4InterfaceInfo> ifconfig{{"10.20.30.40", "0xfffffc00", std::nullopt}};
    EXPECT_EQ(directTargetsFrom(system, ifconfig), (QStringList{"127.0.0.1", "192.168.50.12", "10.1.1.1"}));
    EXPECT_EQ(directTargetsFrom({{QStringLiteral("lo"), {ip("127.0.0.1")}}}, ifconfig),
              (QStringList{"127.0.0.1", "10.20.30.40"}));
}

TEST(DiscoverySettings, EnvironmentOverridesProbeTextAndPort)
{
    using Value = std::optional<QByteArray>;
    struct Case {
        const char *name;
        Value message;
        Value port;
        Value findPort;
        const char *probe;
        int expectedPort;
    };
    // nullopt stands for an unset variable and an empty array for one set to nothing, and the two
    // differ. A discovery port that is set but invalid or empty leads to the default 9027, not to
    // the find-device port: "abc" with "9100" gives 9027. The second variable counts only when the
    // first is unset.
    const Case cases[] = {
        {"defaults", std::nullopt, std::nullopt, std::nullopt, "PELMA_NET_DISCOVER", 9027},
        {"message used untrimmed", QByteArray(" hello "), std::nullopt, std::nullopt, " hello ", 9027},
        {"empty message", QByteArray(""), std::nullopt, std::nullopt, "", 9027},
        {"discovery port", std::nullopt, QByteArray("9100"), QByteArray("9200"), "PELMA_NET_DISCOVER", 9100},
        {"find-device port", std::nullopt, std::nullopt, QByteArray("9200"), "PELMA_NET_DISCOVER", 9200},
        {"non-integer port", std::nullopt, QByteArray("abc"), QByteArray("9100"), "PELMA_NET_DISCOVER", 9027},
        {"empty port", std::nullopt, QByteArray(""), QByteArray("9100"), "PELMA_NET_DISCOVER", 9027},
        {"port out of range", std::nullopt, QByteArray("70000"), std::nullopt, "PELMA_NET_DISCOVER", 9027},
        {"port zero", std::nullopt, QByteArray("0"), std::nullopt, "PELMA_NET_DISCOVER", 9027},
        {"second variable not a number", std::nullopt, std::nullopt, QByteArray("x1"), "PELMA_NET_DISCOVER", 9027},
    };
    for (const Case &c : cases) {
        // Each case gets a new environment object and states all three variables, the absent ones
        // too, so no case builds on the values of the one before.
        ScopedEnvironment environment;
        environment.set("BREVIAN_APP_DISCOVER_MESSAGE", c.message);
        environment.set("BREVIAN_APP_DISCOVERY_PORT", c.port);
        environment.set("BREVIAN_FIND_DEVICE_PORT", c.findPort);
        const DeviceDiscoverySettings settings = DeviceDiscoverySettings::fromEnvironment();
        EXPECT_EQ(settings.probeText, QString::fromUtf8(c.probe)) << c.name;
        EXPECT_EQ(settings.port, c.expectedPort) << c.name;
    }
}

} // namespace
