// Onboarding from the application's real root in a real window: products tab, "连接新设备",
// power on, the phone's Wi-Fi (a scripted native side that reports the robot's hotspot
// joined), discovery of the loopback robot fleet and the default login to its real sshd,
// ending on the products tab with the robot's connected card.
#include "mobile/mobile_setup_rig.h"

#include "support/quick_scene_driver.h"
#include "support/sign_in_app_rig.h"
#include "support/sshd_rig_connector.h"

#include <gtest/gtest.h>

namespace {

using sign_in_rig::PhoneMode;
using sign_in_rig::SignInApp;

TEST(MobileSetupJourney, FromTheProductsTabThroughTheThreeStepsToAConnectedCard)
{
    RobotFleetRig robots;
    ASSERT_TRUE(robots.start()) << robots.fleet().error().toStdString();
    for (const auto platform : {OrvexTargetPlatform::Android, OrvexTargetPlatform::IOS}) {
        const bool ios = platform == OrvexTargetPlatform::IOS;
        SCOPED_TRACE(ios ? "iOS look" : "Android look");
        PhoneOnboardingRig rig;
        rig.install(platform, robots.discoverer(std::chrono::milliseconds(1500)), robots.connector());
        SignInApp app(PhoneMode{platform});
        ASSERT_TRUE(openPhoneOnboarding(app, ios)) << "the power step";
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-power-guide-page")), nullptr);
        QTest::qWait(450); // the page's push settles
        app.click(app.waitFor(QStringLiteral("mobile-setup-footer")));

        ASSERT_NE(app.waitFor(QStringLiteral("mobile-setup-network-step")), nullptr);
        EXPECT_TRUE(rig.phone->peer.calls.isEmpty()) << "the first scan waits for the user";
        app.click(app.waitFor(QStringLiteral("mobile-setup-empty-action")));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-wifi-ZQ-robot")), nullptr);
        QStringList tile;
        QuickSceneDriver::collectTexts(app.waitFor(QStringLiteral("mobile-wifi-ZQ-robot")), tile);
        EXPECT_TRUE(tile.contains(QStringLiteral("推荐")) && tile.contains(QStringLiteral("当前已连接")));
        QQuickItem *page = app.waitFor(QStringLiteral("mobile-power-guide-page"));
        auto *setup = page->property("setup").value<MobileDeviceSetupController *>();
        ASSERT_NE(setup, nullptr);
        ASSERT_TRUE(spinUntil([&] { return setup->footerEnabled(); }));
        app.click(app.waitFor(QStringLiteral("mobile-setup-footer")));

        ASSERT_NE(app.waitFor(QStringLiteral("mobile-setup-device-step")), nullptr);
        const QString robot = QStringLiteral("mobile-device-") + robots.fleet().robot(RobotFleetRig::kMoved).serial;
        ASSERT_NE(app.waitFor(robot), nullptr);
        app.click(app.waitFor(robot));
        ASSERT_TRUE(spinUntil([&] { return setup->hasSelectedDevice(); }));
        // The footer's "连接设备" once the discovery run has ended.
        ASSERT_TRUE(spinUntil([&] { return setup->footerEnabled(); }, 15000));
        app.click(app.waitFor(QStringLiteral("mobile-setup-footer")));

        // The card shows once the phone's login to the robot has succeeded.
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-connected-device-0"), kSshdRigLoginWaitMs), nullptr)
            << "the login was handed to the home";
        ASSERT_TRUE(spinUntil([&] {
            return sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-power-guide-page")) == nullptr;
        }));
        auto *devices = app.waitFor(QStringLiteral("mobile-home"))->property("devices").value<MobileDevicesController *>();
        ASSERT_NE(devices, nullptr);
        ASSERT_EQ(devices->connectedDevices().size(), 1);
        EXPECT_EQ(devices->connectedDevices().begin()->device.serial, robots.fleet().robot(RobotFleetRig::kMoved).serial);
        EXPECT_EQ(devices->connectedDevices().begin()->credentials.username, robots.fleet().sshd(RobotFleetRig::kMoved).user());
    }
}

} // namespace
