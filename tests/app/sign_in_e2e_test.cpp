#include "support/private_network_test.h"
#include "support/sign_in_app_rig.h"
#include "ui/platform/orvex_platform_settings.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QDir>
#include <gtest/gtest.h>

// The whole way in and out under a real window: a fresh profile shows the sign-in
// screen, signing in against the loopback account service reaches the hub, the
// account chip's "退出登录" returns to sign-in. Screenshots of each screen go to
// build/screenshots.
namespace {

QString screenshotPath(const QString &name)
{
    QDir().mkpath(QStringLiteral(ORVEXDECK_SCREENSHOT_DIR));
    return QDir(QStringLiteral(ORVEXDECK_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
}

using namespace sign_in_rig;

void shoot(SignInApp &app, const QString &name)
{
    QTest::qWait(600); // let fades and entrances settle
    app.window.grabWindow().save(screenshotPath(name));
}

TEST(SignInEndToEnd, FreshProfileSignsInReachesTheHubAndSignsOut)
{
    SignInApp app;
    ASSERT_TRUE(app.root);
    ASSERT_NE(app.waitFor(QStringLiteral("login-screen")), nullptr);
    ASSERT_NE(app.waitFor(QStringLiteral("login-primary-button")), nullptr);
    shoot(app, QStringLiteral("e2e-1-sign-in"));

    app.type(QStringLiteral("login-account-field-input"), QStringLiteral("ada"));
    app.type(QStringLiteral("login-password-field-input"), QStringLiteral("pa55-word"));
    app.click(app.waitFor(QStringLiteral("login-primary-button")));

    ASSERT_NE(app.waitFor(QStringLiteral("orvexdeck-main-screen")), nullptr);
    EXPECT_TRUE(app.state->signedIn());
    EXPECT_EQ(app.state->username(), QStringLiteral("ada"));
    QQuickItem *name = app.waitFor(QStringLiteral("account-chip-name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("ada"));
    shoot(app, QStringLiteral("e2e-2-hub"));

    QQuickItem *avatar = app.waitFor(QStringLiteral("account-chip-avatar"));
    ASSERT_NE(avatar, nullptr);
    app.click(avatar);
    QQuickItem *signOut = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (signOut = shownTapTarget(app.window.contentItem(), QStringLiteral("退出登录"))) != nullptr; }, 5000));
    QTest::qWait(500); // the menu has unfolded
    shoot(app, QStringLiteral("e2e-3-account-menu"));
    app.click(signOut);

    ASSERT_NE(app.waitFor(QStringLiteral("login-screen")), nullptr);
    EXPECT_FALSE(app.state->signedIn());
    shoot(app, QStringLiteral("e2e-4-signed-out"));
}

// Offline (a private network with nothing but loopback, so the lookup fails on this
// machine): signing in says why in the product's own words, naming the account
// service's host, not in the network library's English, and the whole advice shows on
// the desktop and on a phone, where it takes three lines. Pictures of both, light and dark.
TEST(SignInEndToEnd, AnUnreachableServiceIsExplainedInFullOnDesktopAndPhone)
{
    ENTER_PRIVATE_NETWORK();
    const QUrl nowhere(QStringLiteral("https://account.orvexdeck.example"));
    const QString expected = QStringLiteral("无法连接账号服务：找不到服务器 account.orvexdeck.example。请检查网络后重试。");
    const auto setDark = [](bool phone, bool dark) {
        if (phone) {
            OrvexPlatformSettings::instance()->setSystemDark(dark);
        } else {
            QCoro::waitFor(OrvexThemeController::instance()->set(dark ? OrvexThemeController::Mode::Dark
                                                                      : OrvexThemeController::Mode::Light));
        }
        return spinUntil([] { return !OrvexTheme::instance()->transitioning(); });
    };
    for (const bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "phone" : "desktop");
        std::optional<PhoneMode> mode;
        if (phone)
            mode = PhoneMode{};
        SignInApp app(mode, [&](SignInApp &rig) { rig.accountBase = nowhere; });
        ASSERT_TRUE(app.root);
        const QString primary = phone ? QStringLiteral("mobile-auth-primary") : QStringLiteral("login-primary-button");
        ASSERT_NE(app.waitFor(primary), nullptr);
        app.type(phone ? QStringLiteral("mobile-login-account-input") : QStringLiteral("login-account-field-input"),
                 QStringLiteral("ada"));
        app.type(phone ? QStringLiteral("mobile-login-password-input") : QStringLiteral("login-password-field-input"),
                 QStringLiteral("pa55-word"));
        app.click(app.waitFor(primary));

        const QString textKey = phone ? QStringLiteral("mobile-auth-status-text") : QStringLiteral("orvex-inline-status-text");
        QQuickItem *text = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            text = app.waitFor(textKey);
            return text && text->property("text").toString() == expected;
        }, 30000)) << (text ? text->property("text").toString().toStdString() : std::string("no message"));
        QTest::qWait(400); // the message's fade
        EXPECT_FALSE(text->property("truncated").toBool()) << "the whole advice shows";
        if (phone)
            EXPECT_GE(text->property("lineCount").toInt(), 3) << "longer than the two lines the slot once cut it to";
        EXPECT_GE(text->height() + 0.5, text->property("implicitHeight").toReal());
        QQuickItem *slot = app.waitFor(phone ? QStringLiteral("mobile-auth-status") : QStringLiteral("auth-message-slot"));
        ASSERT_NE(slot, nullptr);
        const QRectF inSlot = text->mapRectToItem(slot, QRectF(QPointF(0, 0), text->size()));
        EXPECT_GE(inSlot.top(), -0.5);
        EXPECT_LE(inSlot.bottom(), slot->height() + 0.5) << "the line makes room for it";

        for (const bool dark : {false, true}) {
            ASSERT_TRUE(setDark(phone, dark));
            shoot(app, QStringLiteral("sign-in-unreachable-") + (phone ? QStringLiteral("phone-") : QStringLiteral("desktop-"))
                           + (dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
        ASSERT_TRUE(setDark(phone, false));
    }
}

} // namespace
