// Pictures of the onboarding from the real root: the power step, the network step with
// the robot's hotspot joined ("推荐", "当前已连接") and the devices step with a robot's
// tile connecting, in both looks, light and dark. Written to
// build/screenshots/mobile-setup-*.png; each must show a drawn screen.
#include "mobile/mobile_screen_shot.h"
#include "mobile/mobile_setup_rig.h"
#include "mobile/native_shell/mobile_native_shell.h"

#include "support/sign_in_app_rig.h"

#include "ui/platform/orvex_platform_settings.h"

#include <gtest/gtest.h>

namespace {

using sign_in_rig::PhoneMode;
using sign_in_rig::SignInApp;

// Four looks with three steps each give twelve pictures. The fakes hold each step still while it
// is taken.
TEST(MobileSetupScreenshots, EveryStepInBothLooksLightAndDark)
{
    MobileNativeShell::setChannels(nullptr);
    const DiscoveredDevice robot = robotOnPhoneNetwork();
    for (const bool ios : {true, false}) {
        for (const bool dark : {false, true}) {
            // Set before the root view is created, so the first picture already has the right
            // colours.
            OrvexPlatformSettings::instance()->setSystemDark(dark);
            // For example, the iOS look in dark mode gives "ios-dark", and its first picture is
            // mobile-setup-ios-dark-power.
            const QString look = QString::fromLatin1(ios ? "ios" : "android") + (dark ? "-dark" : "-light");
            const auto platform = ios ? OrvexTargetPlatform::IOS : OrvexTargetPlatform::Android;
            // Declared before the app so that it is destroyed after it; the services must be
            // installed before the onboarding makes its controller.
            PhoneOnboardingRig rig;
            rig.install(platform, std::make_shared<FoundAtOnceDiscoverer>(QList<DiscoveredDevice>{robot}),
                        std::make_shared<NeverAnsweringConnector>());
            SignInApp app(PhoneMode{platform});
            ASSERT_TRUE(openPhoneOnboarding(app, ios));
            // The settling time inside this call also lets the page's push finish before the
            // footer is clicked.
            shootPhoneScreen(app.window, QStringLiteral("mobile-setup-") + look + "-power");

            app.click(app.waitFor(QStringLiteral("mobile-setup-footer")));
            app.click(app.waitFor(QStringLiteral("mobile-setup-empty-action")));
            ASSERT_NE(app.waitFor(QStringLiteral("mobile-wifi-ZQ-robot")), nullptr);
            shootPhoneScreen(app.window, QStringLiteral("mobile-setup-") + look + "-network");

            auto *setup = app.waitFor(QStringLiteral("mobile-power-guide-page"))->property("setup").value<MobileDeviceSetupController *>();
            ASSERT_NE(setup, nullptr);
            ASSERT_TRUE(spinUntil([&] { return setup->footerEnabled(); }));
            app.click(app.waitFor(QStringLiteral("mobile-setup-footer")));
            ASSERT_NE(app.waitFor(QStringLiteral("mobile-device-NANO42")), nullptr);
            app.click(app.waitFor(QStringLiteral("mobile-device-NANO42")));
            // Selecting a device is not enough: the footer waits for the discovery run, which the
            // fake ends after 300 ms.
            ASSERT_TRUE(spinUntil([&] { return setup->footerEnabled(); }));
            app.click(app.waitFor(QStringLiteral("mobile-setup-footer")));
            // The connector never answers, so the tile is still connecting when the picture is
            // taken.
            ASSERT_TRUE(spinUntil([&] { return setup->connectingDevice(); }));
            shootPhoneScreen(app.window, QStringLiteral("mobile-setup-") + look + "-devices");
        }
    }
    // The settings instance outlives this test, so the light look is restored for tests that
    // follow in the same process.
    OrvexPlatformSettings::instance()->setSystemDark(false);
}

} // namespace
