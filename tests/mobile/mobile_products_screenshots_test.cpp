// Pictures of the products tab from the real root: no saved devices, and three (one still
// being checked, one online, one offline), in both looks, light and dark. Written to
// build/screenshots/mobile-products-*.png; each must show a drawn screen.
#include "mobile/mobile_products_rig.h"
#include "mobile/native_shell/mobile_native_shell.h"

#include "support/screenshot_support.h"
#include "support/sign_in_app_rig.h"

#include "ui/platform/orvex_platform_settings.h"

#include <gtest/gtest.h>

namespace {

using sign_in_rig::PhoneMode;
using sign_in_rig::SignInApp;

TEST(MobileProductsScreenshots, NoneAndThreeSavedDevicesInBothLooksLightAndDark)
{
    MobileNativeShell::setChannels(nullptr);
    for (const bool ios : {true, false}) {
        for (const bool dark : {false, true}) {
            OrvexPlatformSettings::instance()->setSystemDark(dark);
            const QString look = QString::fromLatin1(ios ? "ios" : "android") + (dark ? "-dark" : "-light");
            for (const bool saved : {false, true}) {
                SavedRobotsOnPhone robots(saved);
                PhoneMode mode;
                mode.platform = ios ? OrvexTargetPlatform::IOS : OrvexTargetPlatform::Android;
                SignInApp app(mode);
                app.click(app.waitFor(QStringLiteral("mobile-auth-offline")));
                ASSERT_NE(app.waitFor(QStringLiteral("mobile-home")), nullptr);
                app.click(app.waitFor((ios ? QStringLiteral("ios-tab-") : QStringLiteral("android-tab-")) + QStringLiteral("1")));
                ASSERT_NE(app.waitFor(QStringLiteral("my-devices-add-card")), nullptr);
                if (saved) {
                    ASSERT_NE(app.waitFor(QStringLiteral("mobile-saved-device-2")), nullptr);
                    auto *devices = app.waitFor(QStringLiteral("mobile-home"))->property("devices").value<MobileDevicesController *>();
                    ASSERT_NE(devices, nullptr);
                    ASSERT_TRUE(spinUntil([&] { return devices->summary() == QStringLiteral("在线 1 台 · 已保存 3 台"); }));
                    SavedRobotsOnPhone::recheckFirst(devices);
                }
                QTest::qWait(700); // the tab's fade and the pictures settle
                const QImage picture = app.window.grabWindow();
                const QString name = QStringLiteral("mobile-products-") + look + (saved ? "-saved" : "-empty");
                EXPECT_GE(distinctColours(picture, 5), 20) << name.toStdString();
                EXPECT_TRUE(picture.save(screenshotPath(name)));
            }
        }
    }
    OrvexPlatformSettings::instance()->setSystemDark(false);
}

} // namespace
