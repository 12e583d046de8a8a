// The wizard in a real window (under Xvfb), light and dark: each step, the failure
// overlay with its manual login dialog, and a connected card. The pictures are for
// people to look at; the test checks that each one rendered.
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include "setup_wizard_view_driver.h"
#include "support/screenshot_support.h"

#include <gtest/gtest.h>

namespace {

// Waits for the controller's mode change and then for the colour transition, since a picture taken
// during the transition would show colours from neither theme. The result has to be checked before
// taking pictures.
bool applySettledTheme(OrvexThemeController::Mode mode)
{
    QCoro::waitFor(OrvexThemeController::instance()->set(mode));
    return spinUntil([] { return !OrvexTheme::instance()->transitioning(); });
}

// The ASSERT inside ends just this helper: after a null grab the calling test still goes on to its
// next step.
void shoot(WizardViewDriver &view, const QString &name, const QString &mode)
{
    view.settle(700);
    const QImage image = view.window().grabWindow();
    ASSERT_FALSE(image.isNull());
    image.save(screenshotPath(QStringLiteral("setup-wizard-") + name + QStringLiteral("-") + mode));
    // A blank window has a single colour, so asking for more than 20 distinct ones catches a scene
    // that loaded but drew nothing.
    EXPECT_GT(distinctColours(image, 5), 20) << name.toStdString() << " rendered";
}

} // namespace

TEST(SetupWizardScreenshots, EveryStepLightAndDark)
{
    // Each mode gets its own rig and window, and the theme is settled before the scene loads.
    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString suffix = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(suffix.toStdString());
        ASSERT_TRUE(applySettledTheme(mode));
        SetupWizardRig rig;
        // Office is secured and already in use, so the wizard can leave the Wi-Fi step without a
        // connect. Cafe covers an entry with no signal value.
        rig.scanner->answers = {{network(QStringLiteral("Office"), 92, true, true), network(QStringLiteral("ZQ-Brevian-A1"), 70, false),
                                 network(QStringLiteral("ZQ-Dovrel-7"), 38, true), network(QStringLiteral("Cafe"), std::nullopt, false)}};
        rig.discoverer->script = [](int) {
            ScriptedSetupDiscoverer::Run run;
            run.snapshots = {{200,
                              {robotAt(QStringLiteral("S1"), QStringLiteral("10.0.0.5")),
                               robotAt(QStringLiteral("S2"), QStringLiteral("10.0.0.6"), QStringLiteral("RASPBERRY_PI")),
                               robotAt(QStringLiteral("S3"), QStringLiteral("10.0.0.7"))}}};
            return run;
        };
        rig.simulatorHosts = {QStringLiteral("10.0.0.7")};
        // Makes the login throw, which brings up the failure overlay with its manual login button.
        rig.connector->failure = [] { throw DeviceSshConnectionException(QStringLiteral("SSH 登录失败，请确认设备账号或密码是否正确。")); };
        // Declared after the rig it refers to, so it is destroyed first, while the rig's clock and
        // services still exist.
        WizardViewDriver view(rig);
        JetsonSetupController *wizard = view.load(QSize(1440, 900));
        ASSERT_TRUE(wizard);
        ASSERT_TRUE(view.waitShown(QStringLiteral("jetson-power-instruction-card")));
        shoot(view, QStringLiteral("power"), suffix);

        view.tap(QStringLiteral("jetson-setup-next"));
        ASSERT_TRUE(view.waitShown(QStringLiteral("wifi-network-Office")));
        shoot(view, QStringLiteral("wifi"), suffix);

        view.tap(QStringLiteral("jetson-setup-next"));
        // Office is not a robot hotspot, so the wizard asks before scanning over it; this tap
        // accepts.
        view.tap(QStringLiteral("jetson-non-device-wifi-continue"));
        ASSERT_TRUE(view.waitShown(QStringLiteral("jetson-device-S1-10.0.0.5")));
        rig.clock->settle(60'000);
        view.tap(QStringLiteral("jetson-device-S1-10.0.0.5"));
        ASSERT_TRUE(view.waitShown(QStringLiteral("jetson-device-connection-error-overlay")));
        shoot(view, QStringLiteral("scan-failed-login"), suffix);

        view.tap(QStringLiteral("jetson-device-manual-connect"));
        ASSERT_TRUE(view.waitShown(QStringLiteral("jetson-manual-ssh-dialog")));
        shoot(view, QStringLiteral("manual-login"), suffix);
        // Has to be cleared before the second attempt, or the manual login would throw as well and
        // no session would appear.
        rig.connector->failure = nullptr;
        view.type(QStringLiteral("jetson-manual-ssh-password"), QStringLiteral("secret"));
        view.tap(QStringLiteral("jetson-manual-ssh-connect"));
        ASSERT_TRUE(rig.clock->runUntil([&] { return wizard->session() != nullptr; }));
        ASSERT_TRUE(view.waitShown(QStringLiteral("jetson-success-check")));
        shoot(view, QStringLiteral("scan-connected"), suffix);
        rig.clock->settle();
    }
}
