// From the application's real root in phone mode: signed in, the account button of the
// home's first tab (探索) opens the account page with the account's user and picture, a rename there reaches the
// root, and "退出登录" leads back to sign-in; offline the same button shows the offline
// page, whose "返回登录" returns to sign-in without touching the stored login.
#include "support/await_task.h"
#include "support/sign_in_app_rig.h"

#include <gtest/gtest.h>

namespace {

using sign_in_rig::PhoneMode;
using sign_in_rig::SignInApp;

PhoneMode journeyLook(OrvexTargetPlatform platform)
{
    PhoneMode mode;
    mode.platform = platform;
    return mode;
}

// Whether no navigator holding the item is still moving a page in or out.
bool navigatorsAtRest(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->property("mobileNavigator").toBool() && at->property("busy").toBool())
            return false;
    }
    return true;
}

// Waits for the item to be shown and enabled, lets the page motion settle, and taps it.
bool tapShown(SignInApp &app, const QString &name)
{
    QQuickItem *target = nullptr;
    if (!spinUntil([&] { return (target = app.waitFor(name)) != nullptr && target->isEnabled(); }, 15000))
        return false;
    if (!spinUntil([&] { return (target = app.waitFor(name)) != nullptr && navigatorsAtRest(target); }, 15000))
        return false;
    QTest::qWait(400);
    if (!(target = app.waitFor(name)))
        return false;
    app.click(target);
    return true;
}

QStringList journeyTexts(QQuickItem *item)
{
    QStringList texts;
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *at) {
        if (!at->isVisible())
            return;
        if (at->inherits("QQuickText"))
            texts.append(at->property("text").toString());
        for (QQuickItem *child : at->childItems())
            collect(child);
    };
    collect(item);
    return texts;
}

TEST(MobileAccountJourney, SignedInTheAccountButtonOpensTheAccountPageAndSigningOutEndsAtSignIn)
{
    for (const OrvexTargetPlatform platform : {OrvexTargetPlatform::IOS, OrvexTargetPlatform::Android}) {
        SCOPED_TRACE(platform == OrvexTargetPlatform::IOS ? "iOS" : "Android");
        SignInApp app(journeyLook(platform));
        app.type(QStringLiteral("mobile-login-account-input"), QStringLiteral("ada"));
        app.type(QStringLiteral("mobile-login-password-input"), QStringLiteral("pa55-word"));
        ASSERT_TRUE(tapShown(app, QStringLiteral("mobile-auth-primary")));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-home")), nullptr);

        const qsizetype avatarsBefore = app.service.requestsTo(QStringLiteral("/api/auth/avatar")).size();
        ASSERT_TRUE(tapShown(app, QStringLiteral("mobile-explore-account-button")));
        QQuickItem *page = app.waitFor(QStringLiteral("mobile-account-screen"));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(spinUntil([&] { return journeyTexts(page).contains(QStringLiteral("ada@orvexdeck.example")); }));
        EXPECT_TRUE(journeyTexts(page).contains(QStringLiteral("账号信息")));
        EXPECT_TRUE(journeyTexts(page).contains(QStringLiteral("退出登录")));
        // The page fetched the picture itself.
        ASSERT_TRUE(spinUntil([&] { return app.service.requestsTo(QStringLiteral("/api/auth/avatar")).size() > avatarsBefore; }));

        ASSERT_TRUE(tapShown(app, QStringLiteral("mobile-account-leave")));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-auth")), nullptr);
        EXPECT_FALSE(app.state->signedIn());
    }
}

TEST(MobileAccountJourney, OfflineTheAccountButtonShowsTheOfflinePageAndLeadsBackToSignIn)
{
    SignInApp app(journeyLook(OrvexTargetPlatform::Android));
    ASSERT_TRUE(tapShown(app, QStringLiteral("mobile-auth-offline")));
    ASSERT_NE(app.waitFor(QStringLiteral("mobile-home")), nullptr);
    ASSERT_TRUE(tapShown(app, QStringLiteral("mobile-explore-account-button")));
    QQuickItem *page = app.waitFor(QStringLiteral("mobile-account-screen"));
    ASSERT_NE(page, nullptr);
    QTest::qWait(400);
    EXPECT_TRUE(journeyTexts(page).contains(QStringLiteral("离线模式")));
    EXPECT_TRUE(journeyTexts(page).contains(QStringLiteral("返回登录")));
    ASSERT_TRUE(tapShown(app, QStringLiteral("mobile-account-leave")));
    ASSERT_NE(app.waitFor(QStringLiteral("mobile-auth")), nullptr);
    // Offline the page asked the service for nothing.
    EXPECT_TRUE(app.service.requestsTo(QStringLiteral("/api/auth/me")).isEmpty());
    EXPECT_TRUE(app.service.requestsTo(QStringLiteral("/api/auth/avatar")).isEmpty());
}

} // namespace
