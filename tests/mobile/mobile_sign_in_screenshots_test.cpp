// Pictures of the phone's sign-in from the real root: the start-up spinner and the three
// modes, in both looks, light and dark, and the login on a tablet; each must show a
// drawn screen, not an empty window. Written to build/screenshots/mobile-sign-in-*.png.
#include "support/await_task.h"
#include "support/screenshot_support.h"
#include "support/sign_in_app_rig.h"

#include "ui/platform/orvex_platform_settings.h"

#include <gtest/gtest.h>

namespace {

using sign_in_rig::PhoneMode;
using sign_in_rig::SignInApp;

struct Look {
    OrvexTargetPlatform platform;
    const char *name;
};

// A form shows many colours; the spinner screen is one colour but for its indicator.
void shoot(SignInApp &app, const QString &name, int fewestColours = 40)
{
    QTest::qWait(700); // fades and the blur settle
    const QImage picture = app.window.grabWindow();
    EXPECT_GE(distinctColours(picture, name.endsWith(QStringLiteral("spinner")) ? 1 : 7), fewestColours)
        << name.toStdString();
    EXPECT_TRUE(picture.save(screenshotPath(QStringLiteral("mobile-sign-in-") + name)));
}

PhoneMode modeOf(OrvexTargetPlatform platform, QSize size = QSize(390, 844))
{
    PhoneMode mode;
    mode.platform = platform;
    mode.windowSize = size;
    return mode;
}

TEST(MobileSignInScreenshots, BothLooksLightAndDarkEveryModeAndTheSpinner)
{
    for (const Look look : {Look{OrvexTargetPlatform::Android, "android"}, Look{OrvexTargetPlatform::IOS, "ios"}}) {
        for (const bool dark : {false, true}) {
            OrvexPlatformSettings::instance()->setSystemDark(dark);
            const QString prefix = QString::fromLatin1(look.name) + (dark ? QStringLiteral("-dark-") : QStringLiteral("-light-"));
            {
                SignInApp restoring(modeOf(look.platform), [](SignInApp &app) {
                    awaitTask(app.store->save(AuthLocalPrefs{false, {}, {}, true, QStringLiteral("t")}));
                    app.service.setNeverAnswer(true);
                });
                ASSERT_NE(restoring.waitFor(QStringLiteral("mobile-bootstrap-indicator")), nullptr);
                shoot(restoring, prefix + QStringLiteral("spinner"), 3);
            }
            SignInApp app(modeOf(look.platform));
            ASSERT_NE(app.waitFor(QStringLiteral("mobile-auth-primary")), nullptr);
            app.type(QStringLiteral("mobile-login-account-input"), QStringLiteral("ada"));
            app.click(app.waitFor(QStringLiteral("mobile-auth-primary")));
            ASSERT_NE(app.waitFor(QStringLiteral("mobile-auth-status-text")), nullptr);
            shoot(app, prefix + QStringLiteral("login"));
            app.click(app.waitFor(QStringLiteral("mobile-auth-mode-1")));
            ASSERT_NE(app.waitFor(QStringLiteral("mobile-register-code-send")), nullptr);
            shoot(app, prefix + QStringLiteral("register"));
            app.click(app.waitFor(QStringLiteral("mobile-auth-back-to-login")));
            app.click(app.waitFor(QStringLiteral("mobile-auth-forgot")));
            ASSERT_NE(app.waitFor(QStringLiteral("mobile-reset-code-send")), nullptr);
            shoot(app, prefix + QStringLiteral("reset"));
        }
    }
    OrvexPlatformSettings::instance()->setSystemDark(false);
    SignInApp tablet(modeOf(OrvexTargetPlatform::Android, QSize(820, 1180)));
    ASSERT_NE(tablet.waitFor(QStringLiteral("mobile-auth-primary")), nullptr);
    shoot(tablet, QStringLiteral("android-light-tablet-login"));
}

} // namespace
