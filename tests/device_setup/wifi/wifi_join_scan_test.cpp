#include "device_setup/wifi/wifi_connector.h"
#include "device_setup/wifi/wifi_scanner.h"
#include "device_setup/wifi/wifi_windows_profile.h"
#include "host_channels/method_channel.h"
#include "support/task_outcome.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Records every command and answers from a script keyed by program and first argument.
struct RecordingRunner {
    QList<WifiCommand> commands;
    std::function<WifiCommandResult(const WifiCommand &)> answer = [](const WifiCommand &) {
        return WifiCommandResult{0, {}};
    };
    WifiCommandRunner runner()
    {
        return [this](WifiCommand command) -> QCoro::Task<WifiCommandResult> {
            commands.append(command);
            co_return answer(command);
        };
    }
};

// This machine's own wired connections stay out of the scans that check the tools.
QList<WifiNetwork> noWiredConnections() { return {}; }

QList<WifiNetwork> scanWith(SystemWifiScanner &scanner)
{
    QList<WifiNetwork> result;
    runTask([](SystemWifiScanner &s, QList<WifiNetwork> &out) -> QCoro::Task<> {
        auto scanning = s.scan();
        out = co_await scanning;
    }(scanner, result));
    return result;
}

TEST(WifiJoin, LinuxPassesThePasswordOnStandardInputAndConfirmsTheNetwork)
{
    RecordingRunner recorder;
    const QString password = QStringLiteral("s3cret & 'quoted' \"pw\"");
    const QString ssid = QStringLiteral("Lab <5G> & 'x'");
    recorder.answer = [&](const WifiCommand &command) {
        if (command.arguments.contains(QStringLiteral("ACTIVE,SSID")))
            return WifiCommandResult{0, QStringLiteral("no:Other\nyes:Lab <5G> & 'x'\n")};
        return WifiCommandResult{0, {}};
    };
    SystemWifiConnector connector(WifiSystemPlatform::linux, recorder.runner());
    const TaskOutcome joined = runTask(connector.connect({ssid, true, password}));
    EXPECT_FALSE(joined.failed) << joined.message.toStdString();
    ASSERT_EQ(recorder.commands.size(), 2);
    const WifiCommand &join = recorder.commands.at(0);
    EXPECT_EQ(join.program, QStringLiteral("nmcli"));
    EXPECT_EQ(join.arguments, (QStringList{QStringLiteral("--ask"), QStringLiteral("device"), QStringLiteral("wifi"),
                                           QStringLiteral("connect"), ssid}));
    EXPECT_EQ(join.timeout, std::chrono::milliseconds(18000));
    EXPECT_EQ(join.standardInput, password.toUtf8() + '\n');
    for (const WifiCommand &command : recorder.commands)
        EXPECT_FALSE(command.arguments.join(u' ').contains(QStringLiteral("s3cret")));

    // An open network: no --ask, nothing on standard input.
    recorder.commands.clear();
    recorder.answer = [](const WifiCommand &command) {
        return WifiCommandResult{0, command.arguments.contains(QStringLiteral("ACTIVE,SSID")) ? QStringLiteral("yes:Cafe")
                                                                                          : QString()};
    };
    EXPECT_FALSE(runTask(connector.connect({QStringLiteral("Cafe"), false, {}})).failed);
    EXPECT_EQ(recorder.commands.at(0).arguments,
              (QStringList{QStringLiteral("device"), QStringLiteral("wifi"), QStringLiteral("connect"), QStringLiteral("Cafe")}));
    EXPECT_TRUE(recorder.commands.at(0).standardInput.isEmpty());
}

TEST(WifiJoin, ExitZeroWithoutBeingOnTheNetworkIsAFailure)
{
    RecordingRunner recorder;
    recorder.answer = [](const WifiCommand &command) {
        return WifiCommandResult{0, command.arguments.contains(QStringLiteral("ACTIVE,SSID")) ? QStringLiteral("yes:Home")
                                                                                          : QString()};
    };
    SystemWifiConnector connector(WifiSystemPlatform::linux, recorder.runner());
    connector.setConfirmAttempts(3, std::chrono::milliseconds(1));
    EXPECT_EQ(runTask(connector.connect({QStringLiteral("Lab"), true, QStringLiteral("pw")})).message,
              QStringLiteral("连接失败，请确认密码、Wi-Fi 权限或系统网络设置后重试。"));
    EXPECT_EQ(recorder.commands.size(), 4); // the join and three looks at the current network

    recorder.answer = [](const WifiCommand &) { return WifiCommandResult{10, {}}; };
    EXPECT_EQ(runTask(connector.connect({QStringLiteral("Lab"), true, QStringLiteral("pw")})).message,
              QStringLiteral("连接失败，请确认密码、Wi-Fi 权限或系统网络设置后重试。"));

    SystemWifiConnector other(WifiSystemPlatform::other, recorder.runner());
    EXPECT_EQ(runTask(other.connect({QStringLiteral("Lab"), false, {}})).message,
              QStringLiteral("当前平台暂不支持自动连接 Wi-Fi。"));
    EXPECT_EQ(runTask(other.connect({QStringLiteral(" "), false, {}})).message, QStringLiteral("请选择要连接的 Wi-Fi。"));
}

TEST(WifiJoin, MacOSFindsTheDeviceThenJoinsAndConfirms)
{
    RecordingRunner recorder;
    recorder.answer = [](const WifiCommand &command) {
        const QString first = command.arguments.value(0);
        if (first == QStringLiteral("-listallhardwareports"))
            return WifiCommandResult{0, QStringLiteral("Hardware Port: Wi-Fi\nDevice: en0\n")};
        if (first == QStringLiteral("-getairportnetwork"))
            return WifiCommandResult{0, QStringLiteral("Current Wi-Fi Network: ZQ-Robot\n")};
        return WifiCommandResult{0, {}};
    };
    SystemWifiConnector connector(WifiSystemPlatform::macOS, recorder.runner());
    EXPECT_FALSE(runTask(connector.connect({QStringLiteral("ZQ-Robot"), true, QStringLiteral("a&b")})).failed);
    ASSERT_EQ(recorder.commands.size(), 3);
    EXPECT_EQ(recorder.commands.at(0).timeout, std::chrono::milliseconds(8000));
    EXPECT_EQ(recorder.commands.at(1).arguments,
              (QStringList{QStringLiteral("-setairportnetwork"), QStringLiteral("en0"), QStringLiteral("ZQ-Robot"),
                           QStringLiteral("a&b")}));
    EXPECT_EQ(recorder.commands.at(1).timeout, std::chrono::milliseconds(18000));
    EXPECT_EQ(recorder.commands.at(2).arguments, (QStringList{QStringLiteral("-getairportnetwork"), QStringLiteral("en0")}));

    recorder.answer = [](const WifiCommand &) { return WifiCommandResult{0, QStringLiteral("Hardware Port: Ethernet\nDevice: en1\n")}; };
    EXPECT_EQ(runTask(connector.connect({QStringLiteral("ZQ-Robot"), false, {}})).message,
              QStringLiteral("未找到可用的 Wi-Fi 网络接口。"));
}

TEST(WifiJoin, WindowsImportsAPrivateProfileAndAlwaysDeletesIt)
{
    for (const int failingStep : {0, 1, 2}) {
        RecordingRunner recorder;
        QString profilePath;
        int step = 0;
        recorder.answer = [&](const WifiCommand &command) {
            if (command.arguments.value(1) == QStringLiteral("add")) {
                EXPECT_TRUE(QFileInfo::exists(profilePath));
                EXPECT_EQ(QFileInfo(profilePath).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
            }
            if (command.arguments.value(1) == QStringLiteral("show"))
                return WifiCommandResult{0, QStringLiteral("    SSID : Lab\n")};
            return WifiCommandResult{++step == failingStep ? 1 : 0, {}};
        };
        SystemWifiConnector connector(
            WifiSystemPlatform::windows, recorder.runner(),
            [&](const QString &profile) { return profilePath = writeTemporaryWifiProfile(profile); });
        const TaskOutcome joined = runTask(connector.connect({QStringLiteral("Lab"), true, QStringLiteral("pw")}));
        SCOPED_TRACE(failingStep);
        EXPECT_EQ(joined.failed, failingStep != 0);
        ASSERT_FALSE(profilePath.isEmpty());
        EXPECT_TRUE(QFileInfo(profilePath).fileName() == QStringLiteral("profile.xml"));
        EXPECT_TRUE(QFileInfo(profilePath).absolutePath().section(u'/', -1).startsWith(QStringLiteral("orvexdeck_wifi_")));
        EXPECT_FALSE(QFileInfo::exists(profilePath));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(profilePath).absolutePath()));
        ASSERT_GE(recorder.commands.size(), 1);
        EXPECT_EQ(recorder.commands.at(0).arguments,
                  (QStringList{QStringLiteral("wlan"), QStringLiteral("add"), QStringLiteral("profile"),
                               QStringLiteral("filename=") + profilePath, QStringLiteral("user=current")}));
        if (failingStep != 1) {
            EXPECT_EQ(recorder.commands.at(1).arguments,
                      (QStringList{QStringLiteral("wlan"), QStringLiteral("connect"), QStringLiteral("name=Lab"),
                                   QStringLiteral("ssid=Lab")}));
        }
    }
}

TEST(WifiJoin, CommandTimeOutIsItsOwnFailure)
{
    WifiCommandRunner timingOut = [](WifiCommand command) -> QCoro::Task<WifiCommandResult> {
        throw WifiCommandTimeoutException(QStringLiteral("超时 ") + command.program);
        co_return WifiCommandResult{};
    };
    SystemWifiConnector connector(WifiSystemPlatform::linux, timingOut);
    bool timeoutSeen = false;
    runTask([](SystemWifiConnector &c, bool &seen) -> QCoro::Task<> {
        try {
            auto joining = c.connect({QStringLiteral("Lab"), false, {}});
            co_await joining;
        } catch (const WifiCommandTimeoutException &) {
            seen = true;
        }
    }(connector, timeoutSeen));
    EXPECT_TRUE(timeoutSeen);
}

TEST(WifiScan, LinuxAndWindowsRunTheirToolsAndNeverFail)
{
    RecordingRunner recorder;
    recorder.answer = [](const WifiCommand &) {
        return WifiCommandResult{0, QStringLiteral("no:Office:WPA2:90\nno:ZQ-Robot:--:20\nyes:Home:WPA2:10\nno:Office:WPA2:30\n")};
    };
    SystemWifiScanner linux(WifiSystemPlatform::linux, nullptr, recorder.runner(), noWiredConnections);
    const QList<WifiNetwork> found = scanWith(linux);
    QStringList names;
    for (const auto &n : found)
        names << n.ssid;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Home"), QStringLiteral("ZQ-Robot"), QStringLiteral("Office")}));
    ASSERT_EQ(recorder.commands.size(), 1);
    EXPECT_EQ(recorder.commands.at(0).program, QStringLiteral("nmcli"));
    EXPECT_EQ(recorder.commands.at(0).arguments,
              (QStringList{QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("ACTIVE,SSID,SECURITY,SIGNAL"),
                           QStringLiteral("dev"), QStringLiteral("wifi"), QStringLiteral("list"), QStringLiteral("--rescan"),
                           QStringLiteral("yes")}));
    EXPECT_EQ(recorder.commands.at(0).timeout, std::chrono::milliseconds(10000));

    recorder.answer = [](const WifiCommand &) { return WifiCommandResult{8, QStringLiteral("yes:Home:WPA2:10")}; };
    EXPECT_TRUE(scanWith(linux).isEmpty());

    // Windows: the current network comes from the interfaces listing, even if that fails.
    recorder.commands.clear();
    recorder.answer = [](const WifiCommand &command) {
        if (command.arguments.contains(QStringLiteral("interfaces")))
            return WifiCommandResult{1, {}};
        return WifiCommandResult{0, QStringLiteral("SSID 1 : Lab\n Authentication : Open\n Signal : 40%\n")};
    };
    SystemWifiScanner windows(WifiSystemPlatform::windows, nullptr, recorder.runner(), noWiredConnections);
    EXPECT_EQ(scanWith(windows), (QList<WifiNetwork>{{QStringLiteral("Lab"), 40, false, false}}));
    ASSERT_EQ(recorder.commands.size(), 2);
    EXPECT_EQ(recorder.commands.at(1).arguments,
              (QStringList{QStringLiteral("wlan"), QStringLiteral("show"), QStringLiteral("networks"), QStringLiteral("mode=bssid")}));

    SystemWifiScanner other(WifiSystemPlatform::other, nullptr, recorder.runner(), noWiredConnections);
    EXPECT_TRUE(scanWith(other).isEmpty());
}

TEST(WifiScan, AComputerWithoutWifiListsItsWiredConnectionsAsConnected)
{
    WifiNetwork wire;
    wire.ssid = QStringLiteral("enp3s0");
    wire.secure = false;
    wire.connected = true;
    wire.wired = true;
    int asked = 0;
    const auto wired = [&] {
        ++asked;
        return QList<WifiNetwork>{wire};
    };
    RecordingRunner recorder;
    SystemWifiScanner linux(WifiSystemPlatform::linux, nullptr, recorder.runner(), wired);

    struct Case {
        const char *name;
        WifiCommandResult answer;
        QStringList expected;
    };
    const Case cases[] = {
        {"no Wi-Fi networks", {0, QString()}, {QStringLiteral("enp3s0")}},
        {"nmcli missing or failing", {-1, QString()}, {QStringLiteral("enp3s0")}},
        {"Wi-Fi present: the list is as before", {0, QStringLiteral("no:Office:WPA2:90\n")}, {QStringLiteral("Office")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recorder.answer = [&](const WifiCommand &) { return c.answer; };
        QStringList names;
        for (const WifiNetwork &network : scanWith(linux))
            names << network.ssid;
        EXPECT_EQ(names, c.expected);
    }
    EXPECT_EQ(asked, 2);
    recorder.answer = [](const WifiCommand &) { return WifiCommandResult{0, QString()}; };
    EXPECT_EQ(scanWith(linux), QList<WifiNetwork>{wire});
}

TEST(WifiScan, MacOSAsksTheHostChannelAndTreatsErrorsAsEmpty)
{
    MethodChannelRegistry channels;
    SystemWifiScanner scanner(WifiSystemPlatform::macOS, &channels, RecordingRunner().runner(), noWiredConnections);
    EXPECT_TRUE(scanWith(scanner).isEmpty()); // no handler

    QStringList methods;
    MethodCallResult answer = MethodCallResult::success(QVariantList{
        QVariantMap{{QStringLiteral("ssid"), QStringLiteral("Office")}, {QStringLiteral("signalPercent"), 90}},
        QVariantMap{{QStringLiteral("ssid"), QStringLiteral("ZQ-Robot")}, {QStringLiteral("signalPercent"), 20},
                    {QStringLiteral("secure"), false}},
    });
    channels.setHandler(OrvexChannels::wifi, [&](const QString &method, const QVariant &) -> QCoro::Task<MethodCallResult> {
        methods << method;
        co_return MethodCallResult(answer);
    });
    const QList<WifiNetwork> found = scanWith(scanner);
    EXPECT_EQ(methods, QStringList{QStringLiteral("scanWifiNetworks")});
    EXPECT_EQ(found, (QList<WifiNetwork>{{QStringLiteral("ZQ-Robot"), 20, false, false},
                                         {QStringLiteral("Office"), 90, true, false}}));

    answer = MethodCallResult::failure({QStringLiteral("boom"), QStringLiteral("failed"), {}});
    EXPECT_TRUE(scanWith(scanner).isEmpty());
    answer = MethodCallResult::success(QVariantList{QVariantMap{{QStringLiteral("ssid"), QStringLiteral("A")},
                                                                {QStringLiteral("signalPercent"), QStringLiteral("x")}}});
    EXPECT_TRUE(scanWith(scanner).isEmpty());
}

} // namespace
