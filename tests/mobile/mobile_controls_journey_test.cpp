// From the application's real root in phone mode to the robot controls: an arm and a
// humanoid on loopback addresses (real sshd, discovery), saved on the phone; each opened
// from the products tab, its workspace's 控制 section driving the arm's gateway stand-in
// and the humanoid's JSON-RPC stand-in on its own address.
#include "mobile/mobile_products_rig.h"

#include "fixtures/brevian_gateway/fake_brevian_gateway.h"
#include "fixtures/dovrel_rpc/fake_dovrel_rpc.h"
#include "support/coro_test_support.h"
#include "support/scoped_environment.h"
#include "support/sign_in_app_rig.h"

#include "auth/store/saved_device_local_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using sign_in_rig::PhoneMode;
using sign_in_rig::SignInApp;

constexpr int kArm = 0;
constexpr int kHumanoid = 1;

// The arm at 127.0.0.5 and the humanoid at 127.0.0.6, saved on the phone at those
// addresses and logged in to with their family logins.
struct ControlledRobotsOnPhone {
    FakeRobotFleet fleet;
    QTemporaryDir folder;
    std::unique_ptr<SavedDeviceLocalStore> store;

    bool start()
    {
        if (!fleet.start({{QStringLiteral("127.0.0.5"), QStringLiteral("BREVIAN_ARM"), QStringLiteral("BV-1003"), false},
                          {QStringLiteral("127.0.0.6"), QStringLiteral("DOVREL_PRO"), QStringLiteral("DV-0042"), false}}))
            return false;
        std::vector<SavedDevice> saved;
        for (int i = 0; i < 2; ++i)
            saved.push_back(SavedDevice{QStringLiteral("jetson-raspberry-pi:") + fleet.robot(i).serial,
                                        QStringLiteral("jetson-raspberry-pi"), fleet.robot(i).productType,
                                        fleet.robot(i).serial, fleet.robot(i).address, int(fleet.discoveryPort()),
                                        QStringLiteral("-"), QDateTime::currentDateTime().addSecs(-60 * (i + 1))});
        const QString path = folder.filePath(QStringLiteral("saved_devices.json"));
        if (!writeSavedDevicesFile(path, saved))
            return false;
        store = std::make_unique<SavedDeviceLocalStore>(path);
        openPhoneDevicesOver(store.get(), discoverer(), connector());
        return true;
    }
    ~ControlledRobotsOnPhone() { MobileDevicesController::setServicesMaker({}); }

    std::shared_ptr<DeviceSshConnector> connector() const
    {
        QHash<QString, DeviceSshCredentials> logins;
        for (int i = 0; i < 2; ++i)
            logins.insert(fleet.robot(i).productType, DeviceSshCredentials{fleet.sshd(i).user(), fleet.sshd(i).password()});
        auto ssh = std::make_shared<SshdRigConnector>(
            std::make_shared<SshKnownHosts>(folder.filePath(QStringLiteral("known_hosts.json"))));
        return std::make_shared<SystemDeviceSshConnector>(DeviceSshCredentialStore::builtIn().withOverrides(logins), ssh,
                                                          fleet.sshPort(), std::chrono::seconds(4));
    }
    std::shared_ptr<SystemUdpDeviceDiscoverer> discoverer() const
    {
        DeviceDiscoveryScanConfig config;
        config.probe = FakeRobotFleet::kProbeText;
        config.port = fleet.discoveryPort();
        config.scanDuration = std::chrono::milliseconds(300);
        config.sweepStartDelay = std::chrono::hours(1);
        config.broadcastTargets = []() -> QCoro::Task<QStringList> {
            co_return QStringList{QStringLiteral("127.0.0.5"), QStringLiteral("127.0.0.6")};
        };
        config.directTargets = []() -> QCoro::Task<QStringList> { co_return QStringList{}; };
        return std::make_shared<SystemUdpDeviceDiscoverer>(config);
    }
};

// Opens the saved robot's card and its workspace's 控制 section; the section's view.
QQuickItem *openControls(SignInApp &app, int robot)
{
    const QString card = QStringLiteral("mobile-saved-device-%1").arg(robot);
    QQuickItem *products = app.waitFor(QStringLiteral("mobile-products"));
    if (!products || !app.waitFor(card))
        return nullptr;
    QTest::qWait(450);
    app.click(app.waitFor(card));
    if (!app.waitFor(QStringLiteral("mobile-device-workspace")))
        return nullptr;
    QTest::qWait(450);
    // A tap that lands while a busy machine is still moving the page in is not taken,
    // as for a person, who taps again.
    spinUntil([&] {
        if (sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-controls-panel")))
            return true;
        if (QQuickItem *segment = sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-workspace-section-controls")))
            app.click(segment);
        QTest::qWait(300);
        return false;
    }, 20000);
    return app.waitFor(QStringLiteral("mobile-controls-panel"));
}

TEST(MobileProductControlsJourney, FromThePhoneRootToTheArmsAndTheHumanoidsControls)
{
    FakeBrevianGateway gateway;
    ASSERT_TRUE(gateway.start());
    ScopedEnvironment environment;
    environment.set("ORVEXDECK_BREVIAN_BASE_URL", gateway.baseUrl().toUtf8());
    ControlledRobotsOnPhone robots;
    ASSERT_TRUE(robots.start()) << robots.fleet.error().toStdString();
    FakeDovrelRpc humanoid;
    ASSERT_TRUE(humanoid.start(robots.fleet.robot(kHumanoid).address, 9030));

    SignInApp app(PhoneMode{OrvexTargetPlatform::Android});
    ASSERT_NE(openPhoneProductsTab(app, false), nullptr);

    // The arm: its controls poll the gateway and a slider sends one move.
    ASSERT_NE(openControls(app, kArm), nullptr);
    QQuickItem *status = app.waitFor(QStringLiteral("mobile-controls-arm-status"));
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(spinUntil([&] { return status->property("title").toString() == QStringLiteral("机械臂已连接"); }, 15000));
    QJSValue move = app.waitFor(QStringLiteral("mobile-controls-slider-joint3"))->property("onChanged").value<QJSValue>();
    move.call({640.4});
    ASSERT_TRUE(spinUntil([&] { return !gateway.requests(QStringLiteral("/command")).isEmpty(); }));
    const QJsonObject command =
        QJsonDocument::fromJson(gateway.requests(QStringLiteral("/command")).first().value(QStringLiteral("body")).toString().toLatin1())
            .object();
    EXPECT_EQ(command.value(QStringLiteral("arm")).toObject().value(QStringLiteral("joint3")).toInt(), 640);

    // Back to the products tab (the device stays connected), then the humanoid.
    QTest::keyClick(&app.window, Qt::Key_Back);
    ASSERT_TRUE(spinUntil([&] { return !sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-device-workspace")); }));
    const int polls = gateway.requests(QStringLiteral("/state")).size();
    QTest::qWait(2000);
    EXPECT_LE(gateway.requests(QStringLiteral("/state")).size(), polls + 1) << "the left workspace's arm stops polling";

    ASSERT_NE(openControls(app, kHumanoid), nullptr);
    ASSERT_NE(app.waitFor(QStringLiteral("mobile-controls-action-list")), nullptr);
    EXPECT_EQ(sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-controls-arm")), nullptr);
    app.click(app.waitFor(QStringLiteral("mobile-controls-action-go_forward")));
    ASSERT_TRUE(spinUntil([&] { return humanoid.methods().contains(QStringLiteral("RunAction")); }));
    EXPECT_EQ(QJsonDocument::fromJson(humanoid.bodies(QStringLiteral("RunAction")).first().toLatin1())
                  .object()
                  .value(QStringLiteral("params"))
                  .toArray(),
              (QJsonArray{"go_forward", 1}));
}

} // namespace
