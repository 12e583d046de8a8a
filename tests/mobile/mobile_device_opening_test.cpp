// Opening the phone's saved devices against robots on loopback addresses (real sshd
// logins, a discovery responder): a robot that moved is found and its record follows
// it; one that cannot be found or resolved, or refuses the login, says why; a changed
// host key is shown before the old one is forgotten and the login is tried once more;
// the home holds one session per device and closes what it holds, or what arrives, once
// it has gone; an opening lasts until its workspace has closed.
#include "mobile/devices/mobile_devices_controller.h"

#include "device_setup/login/device_identity.h"
#include "device_tools/ssh/ssh_messages.h"
#include "hub/robot_fleet_rig.h"
#include "support/await_task.h"
#include "support/coro_test_support.h"
#include "support/stub_auth_api.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The account's writes of devices.
class RecordingAccount : public StubAuthApi {
public:
    QStringList savedHosts;
    QCoro::Task<> saveDevice(QString, QString, QString, QString, QString host, int, QString) override
    {
        savedHosts.append(host);
        co_return;
    }
};

// The fleet's connector, whose first login can be answered with a changed host key, and
// which keeps every session it hands out.
class WatchedConnector : public DeviceSshConnector {
public:
    explicit WatchedConnector(std::shared_ptr<DeviceSshConnector> inner) : inner_(std::move(inner)) {}
    bool keyChangedFirst = false;
    int attempts = 0;
    std::vector<std::shared_ptr<DeviceSshSession>> sessions;

    QCoro::Task<std::shared_ptr<DeviceSshSession>> connect(DiscoveredDevice device,
                                                           std::optional<DeviceSshCredentials> credentials) override
    {
        if (++attempts == 1 && keyChangedFirst)
            throw DeviceSshHostKeyChangedException(QStringLiteral("设备的主机密钥已变化。"),
                                                   SshHostKeyChange{device.address.toString(), 22, QStringLiteral("SHA256:new")});
        auto connecting = inner_->connect(std::move(device), std::move(credentials));
        std::shared_ptr<DeviceSshSession> session = co_await std::move(connecting);
        // A copy is kept: GCC 12 moves a member named in co_return out.
        sessions.push_back(session);
        co_return session;
    }

private:
    std::shared_ptr<DeviceSshConnector> inner_;
};

struct OpeningRig {
    RobotFleetRig robots;
    QTemporaryDir folder;
    std::unique_ptr<SavedDeviceLocalStore> store;
    RecordingAccount account;
    std::shared_ptr<WatchedConnector> connector;
    QStringList failures;
    QList<std::pair<QString, int>> forgotten;
    std::optional<bool> acceptNewKey;
    int keyQuestions = 0;
    std::unique_ptr<MobileDevicesController> devices;
    std::chrono::milliseconds scan{400};

    bool start()
    {
        if (!robots.start())
            return false;
        store = std::make_unique<SavedDeviceLocalStore>(folder.filePath(QStringLiteral("saved_devices.json")));
        connector = std::make_shared<WatchedConnector>(robots.connector());
        makeHome();
        return true;
    }
    // A new home's device state (after the previous one was disposed, as at sign-out).
    void makeHome()
    {
        MobileDevicesServices services;
        services.store = [this] { return store.get(); };
        services.accountClient = [this]() -> AuthApi * { return &account; };
        services.token = [] { return QStringLiteral("token"); };
        services.check = [](SavedDevice) -> QCoro::Task<bool> { co_return true; };
        services.clock = HubClock::system();
        services.discovery.discoverer = robots.discoverer(scan);
        services.discovery.clock = HubClock::system();
        services.connector = connector;
        services.resolveLocal = [](QString host) -> QCoro::Task<QString> { co_return host; };
        services.confirmNewHostKey = [this](SshHostKeyChange change) -> QCoro::Task<bool> {
            ++keyQuestions;
            EXPECT_EQ(change.fingerprint, QStringLiteral("SHA256:new"));
            co_return acceptNewKey.value_or(false);
        };
        services.forgetHostKey = [this](QString host, int port) { forgotten.append({host, port}); };
        services.showFailure = [this](QString message) { failures.append(message); };
        devices = std::make_unique<MobileDevicesController>(std::move(services), nullptr);
    }
    SavedDevice saved(int robot, bool atCurrentAddress = false) const
    {
        return robots.savedDevices(atCurrentAddress).at(robot);
    }
    // Opens and waits until the attempt has ended.
    void open(const SavedDevice &device)
    {
        devices->openSavedDevice(device.id);
        spinUntil([&] { return devices->openingDeviceId().isEmpty(); }, 20000);
    }
};

TEST(MobileDevices, AMovedRobotIsFoundByDiscoveryOpenedAndItsRecordFollowsIt)
{
    OpeningRig rig;
    ASSERT_TRUE(rig.start()) << rig.robots.fleet().error().toStdString();
    const SavedDevice moved = rig.saved(RobotFleetRig::kMoved);
    const SavedDevice other = rig.saved(RobotFleetRig::kLocked);
    rig.devices->setSavedDevices({other, moved});
    QSignalSpy workspaces(rig.devices.get(), &MobileDevicesController::workspaceRequested);

    rig.devices->openSavedDevice(moved.id);
    EXPECT_EQ(rig.devices->openingDeviceId(), moved.id);
    // Another card's tap meanwhile is ignored.
    rig.devices->openSavedDevice(other.id);
    EXPECT_EQ(rig.devices->openingDeviceId(), moved.id);
    ASSERT_TRUE(spinUntil([&] { return rig.devices->openingDeviceId().isEmpty(); }, 20000));
    EXPECT_TRUE(rig.failures.isEmpty()) << rig.failures.join(u'\n').toStdString();

    const QString key = mobileSavedDeviceKey(moved);
    ASSERT_TRUE(rig.devices->connectedDevices().contains(key));
    EXPECT_EQ(rig.devices->connectedDevices()[key].shownAddress(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(workspaces.size(), 1);
    EXPECT_EQ(rig.connector->attempts, 1);
    // First in the list at its new address, online, saved on the phone and to the account.
    ASSERT_EQ(rig.devices->savedDevices().size(), 2);
    EXPECT_EQ(rig.devices->savedDevices()[0].host, QStringLiteral("127.0.0.2"));
    EXPECT_EQ(rig.devices->presenceOf(moved), MobileDevicePresence::Online);
    EXPECT_EQ(rig.account.savedHosts, QStringList{QStringLiteral("127.0.0.2")});
    ASSERT_TRUE(spinUntil([&] { return !readSavedDevicesFile(rig.folder.filePath(QStringLiteral("saved_devices.json"))).empty(); }));
    EXPECT_EQ(readSavedDevicesFile(rig.folder.filePath(QStringLiteral("saved_devices.json")))[0].host, QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(rig.devices->savedDevicesValue().value(0).toMap().value(QStringLiteral("connected")).toBool());

    // Opened again: its workspace, without another login.
    rig.devices->openSavedDevice(moved.id);
    EXPECT_EQ(workspaces.size(), 2);
    EXPECT_EQ(rig.connector->attempts, 1);

    // The home's end closes the session it holds.
    std::shared_ptr<DeviceSshSession> session = rig.connector->sessions.at(0);
    rig.devices->dispose();
    EXPECT_TRUE(spinUntil([&] { return session->isClosed(); }));
}

// Runs an opening to its end, marking when it has ended.
QCoro::Task<> markEnd(QCoro::Task<> opening, std::shared_ptr<bool> ended)
{
    co_await std::move(opening);
    *ended = true;
}

TEST(MobileDevices, AnOpeningLastsUntilItsWorkspaceHasClosedOrTheHomeHasGone)
{
    OpeningRig rig;
    ASSERT_TRUE(rig.start()) << rig.robots.fleet().error().toStdString();
    const SavedDevice robot = rig.saved(RobotFleetRig::kMoved, true);
    const QString key = mobileSavedDeviceKey(robot);
    rig.devices->setSavedDevices({robot});
    QSignalSpy workspaces(rig.devices.get(), &MobileDevicesController::workspaceRequested);

    // After the login: its workspace is shown, and the opening ends only with its pop.
    auto loggedIn = std::make_shared<bool>(false);
    markEnd(rig.devices->openSavedDeviceTask(robot), loggedIn);
    ASSERT_TRUE(spinUntil([&] { return workspaces.size() == 1; }, 20000));
    EXPECT_TRUE(rig.devices->openingDeviceId().isEmpty());
    QTest::qWait(100);
    EXPECT_FALSE(*loggedIn);
    rig.devices->reportWorkspaceClosed(QStringLiteral("other:device"));
    QTest::qWait(50);
    EXPECT_FALSE(*loggedIn);
    rig.devices->reportWorkspaceClosed(key);
    EXPECT_TRUE(*loggedIn);

    // Already connected: the same, without a login; the home's end ends it too.
    auto reopened = std::make_shared<bool>(false);
    markEnd(rig.devices->openSavedDeviceTask(robot), reopened);
    EXPECT_EQ(workspaces.size(), 2);
    EXPECT_FALSE(*reopened);
    rig.devices->dispose();
    EXPECT_TRUE(*reopened);
    EXPECT_EQ(rig.connector->attempts, 1);
}

TEST(MobileDevices, AFailedOpenSaysWhyAndChangesNothing)
{
    OpeningRig rig;
    ASSERT_TRUE(rig.start()) << rig.robots.fleet().error().toStdString();
    SavedDevice nowhere = rig.saved(RobotFleetRig::kMoved);
    nowhere.serial = QStringLiteral("GONE9");
    nowhere.id = QStringLiteral("jetson-raspberry-pi:GONE9");
    nowhere.host = QStringLiteral("  ");
    const SavedDevice locked = rig.saved(RobotFleetRig::kLocked, true);
    rig.devices->setSavedDevices({nowhere, locked});

    rig.open(nowhere);
    rig.open(locked);
    EXPECT_EQ(rig.failures, (QStringList{QStringLiteral("连接失败：无法解析设备地址，请重新扫描设备。"),
                                         QStringLiteral("连接失败：") + SshMessages::kLoginFailed}));
    EXPECT_TRUE(rig.devices->connectedDevices().isEmpty());
    EXPECT_EQ(rig.devices->savedDevices()[0].serial, QStringLiteral("GONE9"));
    EXPECT_TRUE(rig.account.savedHosts.isEmpty());
}

TEST(MobileDevices, AChangedHostKeyIsForgottenOnlyOnTheUsersWordAndTheLoginTriedOnceMore)
{
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "declined");
        OpeningRig rig;
        ASSERT_TRUE(rig.start()) << rig.robots.fleet().error().toStdString();
        rig.connector->keyChangedFirst = true;
        rig.acceptNewKey = accept;
        const SavedDevice robot = rig.saved(RobotFleetRig::kMoved, true);
        rig.devices->setSavedDevices({robot});
        rig.open(robot);
        EXPECT_EQ(rig.keyQuestions, 1);
        EXPECT_EQ(rig.connector->attempts, accept ? 2 : 1);
        EXPECT_EQ(rig.forgotten.size(), accept ? 1 : 0);
        if (accept)
            EXPECT_EQ(rig.forgotten.value(0), (std::pair<QString, int>{QStringLiteral("127.0.0.2"), 22}));
        EXPECT_EQ(rig.devices->connectedDevices().size(), accept ? 1 : 0);
        // Declining is the user's own choice: nothing more is said.
        EXPECT_TRUE(rig.failures.isEmpty());
    }
}

TEST(MobileDevices, OnboardingsSessionReplacesAnOlderOneAndOneArrivingAfterTheHomeIsClosed)
{
    OpeningRig rig;
    ASSERT_TRUE(rig.start()) << rig.robots.fleet().error().toStdString();
    const SavedDevice robot = rig.saved(RobotFleetRig::kMoved, true);
    // The account's row of the same serial, under another id.
    SavedDevice accountRow = robot;
    accountRow.id = QStringLiteral("account-row");
    rig.devices->setSavedDevices({rig.saved(RobotFleetRig::kLocked), accountRow});

    DiscoveredDevice found{robot.productType, robot.serial, QHostAddress(robot.host), 22, QDateTime::currentDateTime(), false};
    std::vector<std::shared_ptr<DeviceSshSession>> sessions;
    for (int i = 0; i < 2; ++i) {
        auto login = rig.connector->connect(found, std::nullopt);
        sessions.push_back(awaitTask(std::move(login)));
        ASSERT_NE(sessions.back(), nullptr);
        rig.devices->handleDeviceConnected(found, sessions.back()->credentials(), sessions.back());
    }
    EXPECT_TRUE(spinUntil([&] { return sessions[0]->isClosed(); }));
    EXPECT_FALSE(sessions[1]->isClosed());
    ASSERT_EQ(rig.devices->savedDevices().size(), 2);
    EXPECT_EQ(rig.devices->savedDevices()[0].id, deviceIdentityKey(found));
    EXPECT_EQ(rig.devices->savedDevices()[1].serial, rig.saved(RobotFleetRig::kLocked).serial);
    EXPECT_EQ(rig.devices->connectedDevices().size(), 1);

    rig.devices->dispose();
    EXPECT_TRUE(spinUntil([&] { return sessions[1]->isClosed(); }));
    auto late = rig.connector->connect(found, std::nullopt);
    std::shared_ptr<DeviceSshSession> arriving = awaitTask(std::move(late));
    rig.devices->handleDeviceConnected(found, arriving->credentials(), arriving);
    EXPECT_TRUE(spinUntil([&] { return arriving->isClosed(); }));
    EXPECT_TRUE(rig.devices->connectedDevices().isEmpty());
}

TEST(MobileDevices, ASessionWhoseLoginEndsAfterTheHomeHasGoneIsClosed)
{
    OpeningRig rig;
    ASSERT_TRUE(rig.start()) << rig.robots.fleet().error().toStdString();
    const SavedDevice robot = rig.saved(RobotFleetRig::kMoved, true);
    rig.devices->setSavedDevices({robot});
    rig.devices->openSavedDevice(robot.id);
    // The home goes while the login runs.
    ASSERT_TRUE(spinUntil([&] { return rig.connector->attempts == 1; }, 20000));
    rig.devices->dispose();
    ASSERT_TRUE(spinUntil([&] { return !rig.connector->sessions.empty(); }, 20000));
    EXPECT_TRUE(spinUntil([&] { return rig.connector->sessions[0]->isClosed(); }));
    EXPECT_TRUE(rig.devices->connectedDevices().isEmpty());
}

// A hundred opens in two processes of fifty, each its own suite, so CTest runs them side
// by side (an open logs in to the robot's sshd).
class MobileDevicesRepeatedOpens : public ::testing::TestWithParam<int> {};

TEST_P(MobileDevicesRepeatedOpens, OpensDisconnectsAndSignOutsLeaveNoSshConnectionOpen)
{
    OpeningRig rig;
    rig.scan = std::chrono::milliseconds(60);
    ASSERT_TRUE(rig.start()) << rig.robots.fleet().error().toStdString();
    const int sshPort = rig.robots.fleet().sshPort();
    const int before = establishedConnectionsTo(sshPort);
    const SavedDevice robot = rig.saved(RobotFleetRig::kMoved, true);
    for (int cycle = GetParam(); cycle < GetParam() + 50; ++cycle) {
        rig.devices->setSavedDevices({robot});
        rig.open(robot);
        ASSERT_EQ(rig.devices->connectedDevices().size(), 1) << "cycle " << cycle;
        // Every other cycle the user disconnects first; then the home goes.
        if (cycle % 2 == 0)
            rig.devices->disconnectDevice(mobileSavedDeviceKey(robot));
        rig.devices->dispose();
        rig.makeHome();
    }
    EXPECT_TRUE(pollUntil([&] { return establishedConnectionsTo(sshPort) == before; }, 10000))
        << establishedConnectionsTo(sshPort) << " connections, " << before << " before";
}

INSTANTIATE_TEST_SUITE_P(Opens1To50, MobileDevicesRepeatedOpens, ::testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Opens51To100, MobileDevicesRepeatedOpens, ::testing::Values(50));

} // namespace
