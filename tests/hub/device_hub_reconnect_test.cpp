#include "hub/device_hub_state.h"

#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_known_hosts.h"
#include "device_tools/ssh/ssh_messages.h"
#include "hub_rig.h"
#include "fixtures/sshd/sshd_test_suite.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

namespace {

// Reconnecting saved robots: the login, the hand-over into the workbench, the way back
// and the failures, over a scripted login.
TEST(DeviceHubReconnect, ALoginOpensTheWorkbenchRecordsTheDeviceAndTheWayBackClosesIt)
{
    HubRig rig;
    rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", "10.0.0.5"),
                                                                 robot("r2", "S2", "10.0.0.6")};
    rig.account.lists[QStringLiteral("embedded")] = {};
    TestGate login;
    rig.connector->gate = &login;
    auto hub = rig.start();
    ASSERT_TRUE(rig.runUntilPhase(*hub, QStringLiteral("myDevices")));

    hub->connectDevice(QStringLiteral("r2"));
    EXPECT_EQ(hub->connectingDeviceId(), QStringLiteral("r2"));
    EXPECT_TRUE(cardOf(*hub, QStringLiteral("r2")).value(QStringLiteral("connecting")).toBool());
    hub->connectDevice(QStringLiteral("r1")); // ignored while a login runs
    rig.clock->runUntil([&] { return !rig.connector->targets.empty(); });
    login.open();
    ASSERT_TRUE(rig.clock->runUntil([&] { return hub->inWorkbench(); }));

    EXPECT_EQ(rig.connector->targets.size(), 1u);
    EXPECT_TRUE(hub->connectingDeviceId().isEmpty());
    const QVariantMap connection = hub->workbenchConnection();
    EXPECT_EQ(connection.value(QStringLiteral("host")).toString(), QStringLiteral("10.0.0.6"));
    EXPECT_EQ(connection.value(QStringLiteral("username")).toString(), QStringLiteral("jet"));
    EXPECT_EQ(connection.value(QStringLiteral("serial")).toString(), QStringLiteral("S2"));
    EXPECT_FALSE(connection.value(QStringLiteral("simulated")).toBool());
    ASSERT_NE(hub->workbenchSession(), nullptr);
    EXPECT_EQ(hub->workbenchSession()->session()->connection(), rig.connector->connections[0]);
    EXPECT_EQ(cardIds(*hub).first(), QStringLiteral("jetson-raspberry-pi:S2")) << "recorded first";

    hub->returnFromWorkbench();
    EXPECT_FALSE(hub->inWorkbench());
    EXPECT_EQ(hub->phase(), QStringLiteral("myDevices"));
    rig.clock->runUntil([&] { return rig.connector->connections[0]->closed; });
    EXPECT_TRUE(rig.connector->connections[0]->closed);
    EXPECT_EQ(hub->workbenchSession(), nullptr);
    hub->close();
    rig.clock->settle();
}

TEST(DeviceHubReconnect, FailuresShowTheirTextAndAChangedHostKeyCanBeForgottenAndRetried)
{
    struct Case {
        const char *name;
        std::function<void()> failure;
        QString notice;
        bool hostKey;
    };
    const std::vector<Case> cases = {
        {"refused login", [] { throw DeviceSshConnectionException(SshMessages::kLoginFailed); },
         SshMessages::kLoginFailed, false},
        {"anything else", [] { throw std::runtime_error("boom"); },
         QString::fromUtf8(DeviceHubState::kConnectFailedText), false},
        {"changed host key",
         [] {
             throw DeviceSshHostKeyChangedException(
                 SshMessages::kHostKeyChanged,
                 SshHostKeyChange{QStringLiteral("10.0.0.5"), 22, QStringLiteral("ssh-ed25519 SHA256:abc")});
         },
         SshMessages::kHostKeyChanged, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HubRig rig;
        rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", "10.0.0.5")};
        rig.account.lists[QStringLiteral("embedded")] = {};
        rig.connector->failure = c.failure;
        auto hub = rig.start();
        ASSERT_TRUE(rig.runUntilPhase(*hub, QStringLiteral("myDevices")));
        hub->connectDevice(QStringLiteral("r1"));
        ASSERT_TRUE(rig.clock->runUntil([&] { return hub->connectingDeviceId().isEmpty(); }));
        EXPECT_FALSE(hub->inWorkbench());
        EXPECT_EQ(hub->connectionNotice(), c.notice);
        EXPECT_EQ(hub->hostKeyNotice().isEmpty(), !c.hostKey);

        rig.connector->failure = nullptr; // the device answers with its new key from now on
        hub->forgetHostKeyAndRetry();
        if (!c.hostKey) {
            EXPECT_TRUE(rig.forgotten.isEmpty());
            EXPECT_EQ(rig.connector->targets.size(), 1u) << "nothing to retry";
        } else {
            EXPECT_EQ(hub->hostKeyNotice().value(QStringLiteral("fingerprint")).toString(), QString())
                << "the notice goes once the key is forgotten";
            EXPECT_EQ(rig.forgotten, QStringList{QStringLiteral("10.0.0.5:22")});
            ASSERT_TRUE(rig.clock->runUntil([&] { return hub->inWorkbench(); }));
            EXPECT_TRUE(hub->connectionNotice().isEmpty());
        }
        hub->close();
        rig.clock->settle();
    }
}

TEST(DeviceHubReconnect, ALoginThatSucceedsAfterTheHubWentAwayIsClosed)
{
    HubRig rig;
    rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", "10.0.0.5")};
    rig.account.lists[QStringLiteral("embedded")] = {};
    TestGate login;
    rig.connector->gate = &login;
    auto hub = rig.start();
    ASSERT_TRUE(rig.runUntilPhase(*hub, QStringLiteral("myDevices")));
    hub->connectDevice(QStringLiteral("r1"));
    rig.clock->runUntil([&] { return !rig.connector->targets.empty(); });
    hub->close();
    login.open();
    ASSERT_TRUE(rig.clock->runUntil([&] { return !rig.connector->connections.empty() && rig.connector->connections[0]->closed; }));
    EXPECT_FALSE(hub->inWorkbench());
    rig.clock->settle();
}

// The same way out of a changed host key against a real SSH server whose key changed:
// the record the connector checks is the one forgotten, and the retry gets in.
class DeviceHubHostKeyTest : public SshdTestSuite {};

TEST_F(DeviceHubHostKeyTest, AReinstalledDeviceIsTrustedAgainAfterTheUserForgetsItsOldKey)
{
    QTemporaryDir dir;
    auto knownHosts = std::make_shared<SshKnownHosts>(dir.filePath(QStringLiteral("known_hosts.json")));
    const DeviceSshCredentialStore logins = DeviceSshCredentialStore::builtIn().withOverrides(
        {{QStringLiteral("JETSON_NANO"), DeviceSshCredentials{sshd_->user(), sshd_->password()}}});
    auto connector = std::make_shared<SystemDeviceSshConnector>(
        logins, std::make_shared<ClientSshConnector>(knownHosts), sshd_->port(), std::chrono::seconds(10));

    HubRig rig;
    rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", sshd_->host())};
    rig.account.lists[QStringLiteral("embedded")] = {};
    rig.services.deviceConnector = connector;
    rig.services.forgetHostKey = [knownHosts](QString host, int port) { knownHosts->forget(host, port); };
    auto hub = rig.start();
    ASSERT_TRUE(rig.runUntilPhase(*hub, QStringLiteral("myDevices")));

    hub->connectDevice(QStringLiteral("r1"));
    ASSERT_TRUE(rig.clock->runUntil([&] { return hub->inWorkbench(); }, 3'600'000, 30000))
        << hub->connectionNotice().toStdString();
    const std::shared_ptr<DeviceSshSession> first = hub->ownedSession();
    hub->returnFromWorkbench();
    ASSERT_TRUE(rig.clock->runUntil([&] { return first->isClosed(); }));

    ASSERT_TRUE(sshd_->restartWithNewHostKey()) << sshd_->error().toStdString();
    // The login recorded the device under its own record; the card is the same device.
    ASSERT_EQ(cardIds(*hub).size(), 1);
    hub->connectDevice(cardIds(*hub).constFirst());
    ASSERT_TRUE(rig.clock->runUntil([&] { return hub->connectingDeviceId().isEmpty(); }, 3'600'000, 30000));
    EXPECT_FALSE(hub->inWorkbench());
    EXPECT_EQ(hub->connectionNotice(), SshMessages::kHostKeyChanged);
    const QString fingerprint = hub->hostKeyNotice().value(QStringLiteral("fingerprint")).toString();
    EXPECT_TRUE(fingerprint.contains(QStringLiteral(" SHA256:"))) << fingerprint.toStdString();

    hub->forgetHostKeyAndRetry();
    ASSERT_TRUE(rig.clock->runUntil([&] { return hub->inWorkbench(); }, 3'600'000, 30000))
        << hub->connectionNotice().toStdString();
    auto running = hub->ownedSession()->connection()->runCommand(QStringLiteral("echo still-here"));
    const SshCommandResult result = awaitTask(std::move(running));
    EXPECT_EQ(result.stdoutText.trimmed(), QStringLiteral("still-here"));
    hub->close();
    rig.clock->settle();
}

} // namespace
