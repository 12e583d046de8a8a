// The Linux host's side of the phone's Wi-Fi channel over a scripted nmcli: its answers
// become the channel's network records, a join sends its password on standard input
// only, and the methods Linux has no use for answer "not implemented".
#include "host_channels/method_channel.h"
#include "platform/linux/mobile_network_channel_linux.h"
#include "support/await_task.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Plays the part of the nmcli program: it records the commands it is given and replies through
// answer, which a test can replace between calls to change what the system reports.
struct ScriptedNmcli {
    std::vector<WifiCommand> commands;
    std::function<WifiCommandResult(const WifiCommand &)> answer;

    // The returned runner captures this, so the struct must stay in place for as long as the
    // runner is used. The tests declare it before the registry, which makes it the later of the
    // two to be destroyed.
    WifiCommandRunner runner()
    {
        return [this](WifiCommand command) -> QCoro::Task<WifiCommandResult> {
            // Recorded before the reply is made, so failed commands count as well. answer is
            // looked up on each run and must be set, because calling an empty std::function
            // throws.
            commands.push_back(command);
            co_return answer(command);
        };
    }
};

// The fields are joined flag, name, security and signal. Office appears twice and Cafe has an
// empty security field, which covers repeated names and an open network.
const QString kList = QStringLiteral("yes:ZQ-robot:WPA2:64\nno:Office:WPA2:90\nno:Office:WPA2:40\nno:Cafe::30\n");

MethodCallResult call(MethodChannelRegistry &channels, const char *method, QVariant arguments = {})
{
    return awaitTask(channels.invoke(OrvexChannels::mobileNetwork, QString::fromLatin1(method), arguments));
}

// Builds an expected record. Maps are compared whole, so an extra key such as wired on a Wi-Fi
// record would fail. signal is a QVariant so that a record without a strength can hold an invalid
// one.
QVariantMap nmcliRecord(const char *ssid, QVariant signal, bool secure, bool connected)
{
    return QVariantMap{{QStringLiteral("ssid"), QString::fromUtf8(ssid)},
                       {QStringLiteral("signalPercent"), signal},
                       {QStringLiteral("secure"), secure},
                       {QStringLiteral("connected"), connected}};
}

TEST(LinuxMobileNetworkChannel, NmcliListsBecomeTheChannelsRecords)
{
    ScriptedNmcli nmcli;
    nmcli.answer = [](const WifiCommand &) { return WifiCommandResult{0, kList}; };
    MethodChannelRegistry channels;
    // A computer without a cable in use.
    registerLinuxMobileNetworkChannel(channels, nmcli.runner(), [] { return QList<WifiNetwork>(); });

    const MethodCallResult scan = call(channels, "scanWifiNetworks");
    ASSERT_TRUE(scan.isValue());
    // Four rows become three records: the two Office rows merge into the stronger, 90 over 40, and
    // Cafe is not secure because its security field is empty.
    EXPECT_EQ(scan.value.toList(), (QVariantList{nmcliRecord("ZQ-robot", 64, true, true), nmcliRecord("Office", 90, true, false),
                                                 nmcliRecord("Cafe", 30, false, false)}));
    const MethodCallResult current = call(channels, "currentWifiNetwork");
    ASSERT_TRUE(current.isValue());
    EXPECT_EQ(current.value.toMap(), nmcliRecord("ZQ-robot", 64, true, true));
    // One command per request: the current network is asked for afresh and not taken from the
    // earlier scan.
    ASSERT_EQ(nmcli.commands.size(), 2u);
    EXPECT_EQ(nmcli.commands[0].program, QStringLiteral("nmcli"));
    EXPECT_TRUE(nmcli.commands[0].arguments.contains(QStringLiteral("--rescan")));
    EXPECT_EQ(nmcli.commands[1].arguments.last(), QStringLiteral("no")) << "the joined network without a new scan";

    // The listing succeeds but no row starts with yes, so the answer is a null value and not an
    // error.
    nmcli.answer = [](const WifiCommand &) { return WifiCommandResult{0, QStringLiteral("no:Office:WPA2:90\n")}; };
    EXPECT_TRUE(call(channels, "currentWifiNetwork").value.isNull()) << "not joined";
    nmcli.answer = [](const WifiCommand &) { return WifiCommandResult{10, QString()}; };
    const MethodCallResult unreadable = call(channels, "currentWifiNetwork");
    EXPECT_EQ(unreadable.kind, MethodCallResult::Kind::Error);
    EXPECT_TRUE(unreadable.error.message.isEmpty()) << "the application says it in its own words";
    // The same failing command is an error for the current network but an empty list for the scan.
    EXPECT_EQ(call(channels, "scanWifiNetworks").value.toList(), QVariantList{}) << "no Wi-Fi device: nothing around";

    EXPECT_EQ(call(channels, "androidSdkInt").kind, MethodCallResult::Kind::NotImplemented);
    EXPECT_EQ(call(channels, "openWifiSettings").kind, MethodCallResult::Kind::NotImplemented);
}

TEST(LinuxMobileNetworkChannel, AComputerWithoutWifiAnswersItsCable)
{
    ScriptedNmcli nmcli;
    // No Wi-Fi device: nmcli fails every listing.
    nmcli.answer = [](const WifiCommand &) { return WifiCommandResult{10, QString()}; };
    // The cable uses the same type as a Wi-Fi network; its nullopt signal must come out as an
    // invalid QVariant in the record below.
    WifiNetwork cable{QStringLiteral("enp3s0"), std::nullopt, false, true};
    cable.wired = true;
    MethodChannelRegistry channels;
    registerLinuxMobileNetworkChannel(channels, nmcli.runner(), [&] { return QList<WifiNetwork>{cable}; });

    QVariantMap record = nmcliRecord("enp3s0", QVariant(), false, true);
    record.insert(QStringLiteral("wired"), true);
    // With the listing failing, the scan falls back to the cable instead of the empty list given
    // when there is none.
    EXPECT_EQ(call(channels, "scanWifiNetworks").value.toList(), QVariantList{record});
    const MethodCallResult current = call(channels, "currentWifiNetwork");
    ASSERT_TRUE(current.isValue()) << current.error.code.toStdString();
    EXPECT_EQ(current.value.toMap(), record);

    // Where Wi-Fi answers, the cable stays out of the list.
    nmcli.answer = [](const WifiCommand &) { return WifiCommandResult{0, kList}; };
    // The cable source still returns its entry, so a count of 3 and not 4 shows that it is left
    // out.
    EXPECT_EQ(call(channels, "scanWifiNetworks").value.toList().size(), 3);
    EXPECT_EQ(call(channels, "currentWifiNetwork").value.toMap(), nmcliRecord("ZQ-robot", 64, true, true));
}

TEST(LinuxMobileNetworkChannel, AJoinSendsThePasswordOnStandardInputOnly)
{
    // Holds a space and characters a shell would interpret, so splitting or expansion on the way
    // would change the bytes compared below.
    const QString password = QStringLiteral("p@ss word;$(x)");
    ScriptedNmcli nmcli;
    // The join succeeds without output; other commands get a listing that shows ZQ-robot as
    // joined.
    nmcli.answer = [](const WifiCommand &command) {
        if (command.arguments.contains(QStringLiteral("connect")))
            return WifiCommandResult{0, QString()};
        return WifiCommandResult{0, QStringLiteral("yes:ZQ-robot\n")};
    };
    MethodChannelRegistry channels;
    registerLinuxMobileNetworkChannel(channels, nmcli.runner());

    const MethodCallResult joined = call(channels, "connectWifi",
                                         QVariantMap{{QStringLiteral("ssid"), QStringLiteral("ZQ-robot")},
                                                     {QStringLiteral("secure"), true},
                                                     {QStringLiteral("password"), password}});
    ASSERT_TRUE(joined.isValue()) << joined.error.message.toStdString();
    ASSERT_GE(nmcli.commands.size(), 2u);
    // The join has to come first, with at least one further command after it. The reference points
    // into the vector and is good only until the commands are cleared below.
    const WifiCommand &join = nmcli.commands[0];
    EXPECT_EQ(join.arguments, (QStringList{QStringLiteral("--ask"), QStringLiteral("device"), QStringLiteral("wifi"),
                                           QStringLiteral("connect"), QStringLiteral("ZQ-robot")}));
    // With --ask, nmcli prompts for the secret; the newline ends the line it reads.
    EXPECT_EQ(join.standardInput, password.toUtf8() + '\n');
    // Commands after the join are searched too, and a fragment of the password is enough to fail.
    for (const WifiCommand &command : nmcli.commands) {
        for (const QString &argument : command.arguments)
            EXPECT_FALSE(argument.contains(QStringLiteral("p@ss"))) << "a password in the argument list";
    }

    // An open network; a refused join answers the device link's sentence.
    nmcli.commands.clear();
    nmcli.answer = [](const WifiCommand &) { return WifiCommandResult{4, QString()}; };
    const MethodCallResult refused = call(channels, "connectWifi",
                                          QVariantMap{{QStringLiteral("ssid"), QStringLiteral("Cafe")},
                                                      {QStringLiteral("secure"), false},
                                                      {QStringLiteral("password"), QVariant()}});
    EXPECT_EQ(refused.kind, MethodCallResult::Kind::Error);
    EXPECT_EQ(refused.error.message, QStringLiteral("连接失败，请确认密码、Wi-Fi 权限或系统网络设置后重试。"));
    // A failed join ends the request: no second command runs, unlike after the successful one.
    ASSERT_EQ(nmcli.commands.size(), 1u);
    EXPECT_TRUE(nmcli.commands[0].standardInput.isEmpty());
    EXPECT_FALSE(nmcli.commands[0].arguments.contains(QStringLiteral("--ask")));

    // The password key is absent for a secure network. The script would still refuse a join, so
    // the different sentence shows that the missing password is noticed in its own right.
    const MethodCallResult withoutPassword = call(channels, "connectWifi",
                                                  QVariantMap{{QStringLiteral("ssid"), QStringLiteral("Office")},
                                                              {QStringLiteral("secure"), true}});
    EXPECT_EQ(withoutPassword.error.message, QStringLiteral("请输入 Wi-Fi 密码后再连接。"));
}

} // namespace
