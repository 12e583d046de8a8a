#include "support/sign_in_app_rig.h"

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

} // namespace
