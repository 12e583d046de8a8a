#include "device_setup/wifi/wifi_network_order.h"
#include "device_setup/wifi/wifi_scan_parsers.h"
#include "device_setup/wifi/wifi_windows_profile.h"

#include <gtest/gtest.h>

namespace {

WifiNetwork net(QString ssid, std::optional<int> signal, bool secure, bool connected)
{
    return {std::move(ssid), signal, secure, connected};
}

TEST(WifiNmcliParser, ReadsTerseLinesWithEscapesAndSkipsUnusableOnes)
{
    struct Case {
        QString line;
        std::optional<WifiNetwork> expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("yes:Lab\\:5G:WPA2:72"), net(QStringLiteral("Lab:5G"), 72, true, true)},
        {QStringLiteral("no:Back\\\\slash:WPA1 WPA2:55"), net(QStringLiteral("Back\\slash"), 55, true, false)},
        {QStringLiteral("no:Cafe:--:130"), net(QStringLiteral("Cafe"), 100, false, false)},
        {QStringLiteral("no:Cafe::-5"), net(QStringLiteral("Cafe"), 0, false, false)},
        {QStringLiteral("Cafe:WPA2:40"), net(QStringLiteral("Cafe"), 40, true, false)},
        {QStringLiteral("YES: Spaced :WPA2:n/a"), net(QStringLiteral("Spaced"), std::nullopt, true, true)},
        {QStringLiteral("no::WPA2:40"), std::nullopt}, // hidden network: no name
        {QStringLiteral("Cafe:WPA2"), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
    };
    for (const Case &c : cases) {
        const QList<WifiNetwork> parsed = parseNmcliScan(c.line);
        SCOPED_TRACE(c.line.toStdString());
        if (c.expected) {
            ASSERT_EQ(parsed.size(), 1);
            EXPECT_EQ(parsed.first(), *c.expected);
        } else {
            EXPECT_TRUE(parsed.isEmpty());
        }
    }
    EXPECT_EQ(parseNmcliActiveSsid(QStringLiteral("no:Other\nyes:Lab\\:5G\n")), QStringLiteral("Lab:5G"));
}

TEST(WifiNetshParser, KeepsStrongestAccessPointAndMarksCurrentNetwork)
{
    const QString interfaces = QStringLiteral(
        "    Name                   : Wi-Fi\n    State                  : connected\n"
        "    SSID                   : Lab\n    BSSID                  : aa:bb:cc:dd:ee:ff\n");
    const std::optional<QString> current = parseNetshCurrentSsid(interfaces);
    EXPECT_EQ(current, QStringLiteral("Lab"));
    EXPECT_EQ(parseNetshCurrentSsid(QStringLiteral("BSSID : aa:bb\n")), std::nullopt);

    const QString networks = QStringLiteral(
        "Interface name : Wi-Fi\nThere are 3 networks currently visible.\n\n"
        "SSID 1 : Lab\n    Network type            : Infrastructure\n    Authentication          : Open\n"
        "    Encryption              : None\n    BSSID 1                 : aa\n         Signal             : 40%\n"
        "    BSSID 2                 : bb\n         Signal             : 88%\n\n"
        "SSID 2 : ZQ-Robot\n    Authentication          : WPA2-Personal\n         Signal             : 30%\n\n"
        "SSID 3 : \n    Authentication          : WPA2-Personal\n         Signal             : 99%\n");
    const QList<WifiNetwork> expected = {net(QStringLiteral("Lab"), 88, false, true),
                                         net(QStringLiteral("ZQ-Robot"), 30, true, false)};
    EXPECT_EQ(parseNetshScan(networks, current), expected);
}

TEST(WifiNetworkOrder, MergesDuplicatesAndSortsConnectedThenHotspotsThenSignal)
{
    const QList<WifiNetwork> merged = deduplicateNetworks(
        {net(QStringLiteral("Lab"), 40, true, false), net(QStringLiteral("Lab"), std::nullopt, false, true),
         net(QStringLiteral("Lab"), 40, false, false)});
    EXPECT_EQ(merged, (QList<WifiNetwork>{net(QStringLiteral("Lab"), 40, true, true)}));

    const QList<WifiNetwork> sorted = sortNetworks(
        {net(QStringLiteral("Office"), 90, true, false), net(QStringLiteral("zq-lower"), 80, true, false),
         net(QStringLiteral("ZQ-Robot"), 20, true, false), net(QStringLiteral("Home"), 10, true, true),
         net(QStringLiteral("NoSignal"), std::nullopt, true, false), net(QStringLiteral("Office"), 95, false, false)});
    QStringList names;
    for (const WifiNetwork &n : sorted)
        names << n.ssid;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Home"), QStringLiteral("ZQ-Robot"), QStringLiteral("Office"),
                                  QStringLiteral("zq-lower"), QStringLiteral("NoSignal")}));
    EXPECT_EQ(sorted.at(2).signalPercent, 95);
    EXPECT_FALSE(sorted.at(3).recommended());
}

TEST(WifiChannelAnswer, ReadsMapsWithDefaultsAndRejectsUnreadableAnswers)
{
    const QVariantList answer = {
        QVariantMap{{QStringLiteral("ssid"), QStringLiteral(" Lab ")}, {QStringLiteral("signalPercent"), 72.9},
                    {QStringLiteral("connected"), true}},
        QVariantMap{{QStringLiteral("ssid"), QStringLiteral("Open")}, {QStringLiteral("secure"), false},
                    {QStringLiteral("connected"), QStringLiteral("yes")}},
        QVariantMap{{QStringLiteral("ssid"), QStringLiteral("")}},
        QVariantMap{{QStringLiteral("signalPercent"), 5}},
        QStringLiteral("not a map"),
    };
    const auto parsed = parseWifiChannelNetworks(answer);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, (QList<WifiNetwork>{net(QStringLiteral("Lab"), 72, true, true),
                                           net(QStringLiteral("Open"), std::nullopt, false, false)}));
    EXPECT_EQ(parseWifiChannelNetworks(QVariant())->size(), 0);
    EXPECT_FALSE(parseWifiChannelNetworks(QVariantList{QVariantMap{
        {QStringLiteral("ssid"), QStringLiteral("Lab")}, {QStringLiteral("signalPercent"), QStringLiteral("strong")}}}));
}

TEST(WifiMacOSParser, FindsTheWifiDeviceAndCurrentNetwork)
{
    const QString ports = QStringLiteral(
        "Hardware Port: Ethernet\nDevice: en1\n\nHardware Port: Wi-Fi\nDevice: en0\nEthernet Address: aa\n");
    EXPECT_EQ(parseMacOSWifiDevice(ports), QStringLiteral("en0"));
    EXPECT_EQ(parseMacOSWifiDevice(QStringLiteral("Hardware Port: AirPort\nDevice: en2\n")), QStringLiteral("en2"));
    EXPECT_EQ(parseMacOSWifiDevice(QStringLiteral("Hardware Port: Wi-Fi\nDevice:   \nHardware Port: Wi-Fi\nDevice: en3\n")),
              std::nullopt);
    EXPECT_EQ(parseMacOSWifiDevice(QStringLiteral("Hardware Port: Ethernet\nDevice: en1\n")), std::nullopt);
    EXPECT_EQ(parseMacOSCurrentNetwork(QStringLiteral("Current Wi-Fi Network: ZQ-Robot\n")), QStringLiteral("ZQ-Robot"));
    EXPECT_EQ(parseMacOSCurrentNetwork(QStringLiteral("You are not associated with an AirPort network.\n")), std::nullopt);
}

TEST(WifiWindowsProfile, EscapesNameAndPasswordAndOmitsKeyForOpenNetworks)
{
    const QString secure = buildWindowsWifiProfile({QStringLiteral("A&B<\"'>"), true, QStringLiteral("p&w<d>")});
    EXPECT_EQ(secure, QStringLiteral(
        "<?xml version=\"1.0\"?>\n"
        "<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">\n"
        "  <name>A&amp;B&lt;&quot;&apos;&gt;</name>\n"
        "  <SSIDConfig>\n    <SSID>\n      <name>A&amp;B&lt;&quot;&apos;&gt;</name>\n    </SSID>\n  </SSIDConfig>\n"
        "  <connectionType>ESS</connectionType>\n  <connectionMode>manual</connectionMode>\n"
        "  <MSM>\n    <security>\n      <authEncryption>\n        <authentication>WPA2PSK</authentication>\n"
        "        <encryption>AES</encryption>\n        <useOneX>false</useOneX>\n      </authEncryption>\n"
        "      <sharedKey>\n        <keyType>passPhrase</keyType>\n        <protected>false</protected>\n"
        "        <keyMaterial>p&amp;w&lt;d&gt;</keyMaterial>\n      </sharedKey>\n"
        "    </security>\n  </MSM>\n</WLANProfile>\n"));
    const QString open = buildWindowsWifiProfile({QStringLiteral("Cafe"), false, QStringLiteral("ignored")});
    EXPECT_TRUE(open.contains(QStringLiteral("<authentication>open</authentication>")));
    EXPECT_TRUE(open.contains(QStringLiteral("<encryption>none</encryption>")));
    EXPECT_FALSE(open.contains(QStringLiteral("sharedKey")));
    EXPECT_FALSE(open.contains(QStringLiteral("ignored")));
}

TEST(WifiConnectionRequest, ValidationMessages)
{
    auto messageOf = [](const WifiConnectionRequest &request) {
        try {
            request.validate();
        } catch (const WifiConnectionException &error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(messageOf({QStringLiteral("  "), false, {}}), QStringLiteral("请选择要连接的 Wi-Fi。"));
    EXPECT_EQ(messageOf({QStringLiteral("Lab"), true, {}}), QStringLiteral("请输入 Wi-Fi 密码后再连接。"));
    EXPECT_EQ(messageOf({QStringLiteral("Lab"), true, QString()}), QStringLiteral("请输入 Wi-Fi 密码后再连接。"));
    EXPECT_EQ(messageOf({QStringLiteral("Lab"), true, QStringLiteral("  ")}), QString()); // not trimmed
    EXPECT_EQ(messageOf({QStringLiteral("Cafe"), false, {}}), QString());
}

} // namespace
