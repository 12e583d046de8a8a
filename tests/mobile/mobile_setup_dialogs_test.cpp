// The onboarding's questions in a real window from the real root, in both looks: the
// password of a secure network (masked prompt, the typed password sent to the native
// side), the warning before going on over a network that is no robot's hotspot
// ("重新选择" stays, "继续" goes on), and back during a login that never answers, which
// leaves the screen.
#include "mobile/mobile_setup_rig.h"

#include "support/sign_in_app_rig.h"

#include <gtest/gtest.h>

namespace {

using sign_in_rig::PhoneMode;
using sign_in_rig::SignInApp;

TEST(MobileSetupDialogs, PasswordPromptNetworkWarningAndBackDuringTheLogin)
{
    const DiscoveredDevice robot = robotOnPhoneNetwork();
    for (const auto platform : {OrvexTargetPlatform::IOS, OrvexTargetPlatform::Android}) {
        const bool ios = platform == OrvexTargetPlatform::IOS;
        SCOPED_TRACE(ios ? "iOS look" : "Android look");
        PhoneOnboardingRig rig;
        rig.install(platform, std::make_shared<FoundAtOnceDiscoverer>(QList<DiscoveredDevice>{robot}),
                    std::make_shared<NeverAnsweringConnector>());
        rig.phone->peer.answerValue(ScriptedMobileNetworkPeer::kConnect, QVariant());
        SignInApp app(PhoneMode{platform});
        ASSERT_TRUE(openPhoneOnboarding(app, ios));
        QTest::qWait(450);
        app.click(app.waitFor(QStringLiteral("mobile-setup-footer")));
        app.click(app.waitFor(QStringLiteral("mobile-setup-empty-action")));
        auto *setup = app.waitFor(QStringLiteral("mobile-power-guide-page"))->property("setup").value<MobileDeviceSetupController *>();
        ASSERT_NE(setup, nullptr);

        // The secure office network: its password is asked, masked, and sent as typed.
        app.click(app.waitFor(QStringLiteral("mobile-wifi-Office-5G")));
        app.click(app.waitFor(QStringLiteral("mobile-setup-join")));
        const QString field = ios ? QStringLiteral("mobile-setup-wifi-password") : QStringLiteral("orvex-text-prompt-input");
        ASSERT_NE(app.waitFor(field), nullptr);
        QTest::qWait(300);
        app.type(field, QStringLiteral("pw 1"));
        app.click(app.waitFor(ios ? QStringLiteral("mobile-setup-wifi-password-connect")
                                  : QStringLiteral("orvex-text-prompt-confirm")));
        ASSERT_TRUE(spinUntil([&] { return setup->notice() == QStringLiteral("已连接 Office-5G。"); }))
            << setup->notice().toStdString() << " / " << rig.phone->peer.calls.join(u',').toStdString();
        EXPECT_EQ(rig.phone->peer.callArguments.last().toMap().value(QStringLiteral("password")), QStringLiteral("pw 1"));

        // Not a robot's hotspot: warned; "重新选择" stays, "继续" goes on.
        app.click(app.waitFor(QStringLiteral("mobile-setup-footer")));
        app.click(app.waitFor(ios ? QStringLiteral("mobile-alert-cancel") : QStringLiteral("orvex-confirm-cancel")));
        ASSERT_TRUE(spinUntil([&] {
            return sign_in_rig::shownNamed(app.root.get(), ios ? QStringLiteral("mobile-alert") : QStringLiteral("orvex-confirm-cancel")) == nullptr;
        }));
        EXPECT_EQ(setup->step(), 1);
        QTest::qWait(300);
        app.click(app.waitFor(QStringLiteral("mobile-setup-footer")));
        app.click(app.waitFor(QStringLiteral("mobile-setup-wifi-warning-continue")));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-device-NANO42")), nullptr);

        // A login that never answers: back leaves the screen all the same.
        app.click(app.waitFor(QStringLiteral("mobile-device-NANO42")));
        ASSERT_TRUE(spinUntil([&] { return setup->footerEnabled(); }));
        app.click(app.waitFor(QStringLiteral("mobile-setup-footer")));
        ASSERT_TRUE(spinUntil([&] { return setup->connectingDevice(); }));
        app.click(app.waitFor(QStringLiteral("mobile-header-back")));
        ASSERT_TRUE(spinUntil([&] {
            return sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-power-guide-page")) == nullptr;
        }));
        EXPECT_NE(app.waitFor(QStringLiteral("my-devices-add-card")), nullptr);
    }
}

} // namespace
