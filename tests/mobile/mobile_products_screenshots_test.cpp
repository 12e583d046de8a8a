// Pictures of the products tab from the real root: no saved devices, three (one still
// being checked, one online, one offline), and a robot connected from the phone (its
// card opened, then left), in both looks, light and dark. Written to
// build/screenshots/mobile-products-*.png; each must show a drawn screen.
#include "mobile/mobile_products_rig.h"
#include "mobile/mobile_screen_shot.h"
#include "mobile/native_shell/mobile_native_shell.h"

#include "support/sign_in_app_rig.h"

#include "ui/platform/orvex_platform_settings.h"

#include <gtest/gtest.h>

namespace {

using sign_in_rig::PhoneMode;
using sign_in_rig::SignInApp;

// Two looks times two themes give four passes, each taking an empty, a saved and a connected
// picture, so twelve files in all. Each picture gets a new rig and a new app, so no device state
// carries over from the one before.
TEST(MobileProductsScreenshots, NoneThreeSavedAndAConnectedDeviceInBothLooksLightAndDark)
{
    MobileNativeShell::setChannels(nullptr);
    for (const bool ios : {true, false}) {
        for (const bool dark : {false, true}) {
            OrvexPlatformSettings::instance()->setSystemDark(dark);
            const QString look = QString::fromLatin1(ios ? "ios" : "android") + (dark ? "-dark" : "-light");
            for (const bool saved : {false, true}) {
                // Declared before the app: its services must be installed when the app's views
                // make their device controllers, and as locals die in reverse order, the app goes
                // before the store those controllers point to.
                SavedRobotsOnPhone robots(saved);
                PhoneMode mode;
                mode.platform = ios ? OrvexTargetPlatform::IOS : OrvexTargetPlatform::Android;
                SignInApp app(mode);
                ASSERT_NE(openPhoneProductsTab(app, ios), nullptr);
                ASSERT_NE(app.waitFor(QStringLiteral("my-devices-add-card")), nullptr);
                if (saved) {
                    ASSERT_NE(app.waitFor(QStringLiteral("mobile-saved-device-2")), nullptr);
                    auto *devices = app.waitFor(QStringLiteral("mobile-home"))->property("devices").value<MobileDevicesController *>();
                    ASSERT_NE(devices, nullptr);
                    // Only the second robot's check answers true, hence one online of three.
                    // Waiting for this lets the first robot's first check finish, so the recheck
                    // below is its second, which stays on the gate and keeps the card in the
                    // checking state for the picture.
                    ASSERT_TRUE(spinUntil([&] { return devices->summary() == QStringLiteral("在线 1 台 · 已保存 3 台"); }));
                    SavedRobotsOnPhone::recheckFirst(devices);
                }
                shootPhoneScreen(app.window, QStringLiteral("mobile-products-") + look + (saved ? "-saved" : "-empty"));
            }
            // The saved-robots rig has ended with the inner loop, so its destructor cannot clear
            // the services that start() installs here.
            RobotOnPhone robot;
            ASSERT_TRUE(robot.start()) << robot.robots.fleet().error().toStdString();
            PhoneMode mode;
            mode.platform = ios ? OrvexTargetPlatform::IOS : OrvexTargetPlatform::Android;
            SignInApp app(mode);
            ASSERT_NE(openPhoneProductsTab(app, ios), nullptr);
            ASSERT_NE(app.waitFor(QStringLiteral("mobile-saved-device-0")), nullptr);
            auto *devices = app.waitFor(QStringLiteral("mobile-home"))->property("devices").value<MobileDevicesController *>();
            ASSERT_NE(devices, nullptr);
            QTest::qWait(450);
            app.click(app.waitFor(QStringLiteral("mobile-saved-device-0")));
            ASSERT_NE(app.waitFor(QStringLiteral("mobile-device-workspace")), nullptr);
            // The system back keeps the device connected.
            ASSERT_FALSE(leaveDeviceWorkspaceByBack(app, devices).isEmpty());
            ASSERT_NE(app.waitFor(QStringLiteral("mobile-connected-device-0")), nullptr);
            shootPhoneScreen(app.window, QStringLiteral("mobile-products-") + look + "-connected");
        }
    }
    // The settings instance outlives this test and the last pass leaves it dark, so later tests in
    // the same process get light back.
    OrvexPlatformSettings::instance()->setSystemDark(false);
}

} // namespace
