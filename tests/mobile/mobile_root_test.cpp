// The phone layout from the application's real root view in a real window, against the
// loopback account service and the phone's secure store: its start-up phases, signing in,
// going offline (also during a submit), signing out, and the remembered password.
#include "support/await_task.h"
#include "support/sign_in_app_rig.h"

#include "ui/modal/orvex_modal_host.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using sign_in_rig::PhoneMode;
using sign_in_rig::SignInApp;

// The caller keeps its own pointer to the keychain, so it can read the item while the app runs, or
// hand the same store to a second app to play a restart.
PhoneMode phoneLook(OrvexTargetPlatform platform, std::shared_ptr<InMemorySecureStorage> keychain)
{
    PhoneMode mode;
    mode.platform = platform;
    mode.keychain = std::move(keychain);
    return mode;
}

// The phone's stored record, as its keychain item holds it.
AuthLocalPrefs storedRecord(const InMemorySecureStorage &keychain)
{
    // A missing item gives an empty string, and with the last argument false the parser returns a
    // discarded value for bad text instead of throwing. That lets the polling loops below call
    // this at any moment.
    const QString item = keychain.items.value(QString::fromLatin1(SecureAuthLocalStore::kItem));
    return AuthLocalPrefs::fromJson(nlohmann::ordered_json::parse(item.toStdString(), nullptr, false));
}

// Writes through the app's own store rather than into the keychain map, so the record has the
// shape the app itself reads back.
void saveRecord(SignInApp &app, AuthLocalPrefs prefs) { awaitTask(app.store->save(std::move(prefs))); }

// Waits for the sign-in screen and takes the object behind its "login" property. The result is
// null when the screen never shows or the property holds no object, so callers assert before using
// it.
QObject *loginOf(SignInApp &app)
{
    QQuickItem *screen = app.waitFor(QStringLiteral("mobile-auth"));
    return screen ? screen->property("login").value<QObject *>() : nullptr;
}

// Only fills in the two fields; the test sets the toggles and presses the primary button itself.
// The sign-in screen must already be showing.
void signInAsAda(SignInApp &app)
{
    app.type(QStringLiteral("mobile-login-account-input"), QStringLiteral("ada"));
    app.type(QStringLiteral("mobile-login-password-input"), QStringLiteral("pa55-word"));
}

TEST(MobileRoot, TheSpinnerShowsWhileTheStoredLoginIsRestored)
{
    auto keychain = std::make_shared<InMemorySecureStorage>();
    SignInApp app(phoneLook(OrvexTargetPlatform::Android, keychain), [](SignInApp &app) {
        // The values are, in order, remember me, account, password, keep signed in and token. A
        // token with keep signed in set is what makes the start try to restore the session.
        saveRecord(app, AuthLocalPrefs{true, QStringLiteral("ada"), QStringLiteral("pa55-word"), true, QStringLiteral("t")});
        // With no reply to the token check, the start-up phase cannot end, so the spinner stays up
        // for the checks below.
        app.service.setNeverAnswer(true);
    });
    ASSERT_NE(app.waitFor(QStringLiteral("mobile-bootstrap-indicator")), nullptr);
    EXPECT_TRUE(app.state->bootstrapping());
    // This is already true during start-up, so it does not mean that the sign-in screen is
    // visible; the last check looks at the screen itself.
    EXPECT_TRUE(app.state->showLogin());
    // An absence cannot be waited for, so a wrongly shown sign-in screen gets 300 ms to appear.
    QTest::qWait(300);
    EXPECT_EQ(sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-auth")), nullptr);
}

TEST(MobileRoot, ARejectedStoredTokenLeadsToSignInAndIsGoneAtTheNextStart)
{
    auto keychain = std::make_shared<InMemorySecureStorage>();
    {
        // The inner block ends the first app before the record is read and the second one starts,
        // so only the keychain links the two runs.
        SignInApp app(phoneLook(OrvexTargetPlatform::IOS, keychain), [](SignInApp &app) {
            saveRecord(app, AuthLocalPrefs{true, QStringLiteral("ada"), QStringLiteral("pa55-word"), true,
                                           QStringLiteral("rejected-token")});
        });
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-auth")), nullptr);
        // Exactly one request: the stored token is tried, and a refusal is not followed by another
        // attempt.
        EXPECT_EQ(app.service.requestsTo(QStringLiteral("/api/auth/me")).size(), 1);
        EXPECT_FALSE(app.state->signedIn());
        // The form starts from the remembered login.
        QObject *login = loginOf(app);
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(login->property("account").toString(), QStringLiteral("ada"));
        EXPECT_TRUE(login->property("rememberMe").toBool());
    }
    const AuthLocalPrefs kept = storedRecord(*keychain);
    // The refusal drops the token and the keep-signed-in choice together but leaves the remembered
    // password, which has its own toggle.
    EXPECT_FALSE(kept.keepSignedIn);
    EXPECT_FALSE(kept.token.has_value());
    EXPECT_EQ(kept.password, QStringLiteral("pa55-word"));

    SignInApp next(phoneLook(OrvexTargetPlatform::IOS, keychain));
    ASSERT_NE(next.waitFor(QStringLiteral("mobile-auth")), nullptr);
    // Without a stored token there is nothing to check, so the second start reaches sign-in
    // without asking the service.
    EXPECT_TRUE(next.service.requestsTo(QStringLiteral("/api/auth/me")).isEmpty());
}

TEST(MobileRoot, SigningInFromTheRootKeepsTheChosenRecordAndSigningOutDropsTheSession)
{
    auto keychain = std::make_shared<InMemorySecureStorage>();
    SignInApp app(phoneLook(OrvexTargetPlatform::IOS, keychain));
    ASSERT_NE(app.waitFor(QStringLiteral("mobile-auth")), nullptr);
    // The modal host blurs the phone tree, not the hidden desktop one.
    EXPECT_EQ(OrvexModalHost::instance()->backdrop(), app.root->findChild<QQuickItem *>(QStringLiteral("phone-layout")));
    signInAsAda(app);
    // Both toggles start off with an empty keychain, so one click each turns them on. They must be
    // set before the submit, which writes the record from them.
    app.click(app.waitFor(QStringLiteral("mobile-auth-remember")));
    app.click(app.waitFor(QStringLiteral("mobile-auth-keep-signed-in")));
    app.click(app.waitFor(QStringLiteral("mobile-auth-primary")));

    ASSERT_NE(app.waitFor(QStringLiteral("mobile-home")), nullptr);
    EXPECT_TRUE(app.state->signedIn());
    EXPECT_EQ(app.state->username(), QStringLiteral("ada"));
    AuthLocalPrefs stored = storedRecord(*keychain);
    // The service issues the token during the test, so the expected record takes it from the
    // state; the comparison covers all five values.
    EXPECT_EQ(stored, (AuthLocalPrefs{true, QStringLiteral("ada"), QStringLiteral("pa55-word"), true, app.state->token()}));

    // The home's way out is the account page's; here the root's own call.
    app.state->signOut();
    ASSERT_NE(app.waitFor(QStringLiteral("mobile-auth")), nullptr);
    EXPECT_FALSE(app.state->signedIn());
    // The sign-in screen can be back before the keychain is updated, so the record is read again
    // until its token is gone.
    ASSERT_TRUE(spinUntil([&] { return !storedRecord(*keychain).token.has_value(); }));
    stored = storedRecord(*keychain);
    EXPECT_TRUE(stored.rememberMe);
    EXPECT_EQ(stored.password, QStringLiteral("pa55-word"));
}

TEST(MobileRoot, OfflineHomeHasNoSessionAndGoingBackClearsNothing)
{
    auto keychain = std::make_shared<InMemorySecureStorage>();
    SignInApp app(phoneLook(OrvexTargetPlatform::Android, keychain), [](SignInApp &app) {
        // A remembered login without a token: the start goes straight to sign-in, yet there is a
        // record that going offline or back could damage.
        saveRecord(app, AuthLocalPrefs{true, QStringLiteral("ada"), QStringLiteral("pa55-word"), false, std::nullopt});
    });
    ASSERT_NE(app.waitFor(QStringLiteral("mobile-auth")), nullptr);
    // A copy of the whole item map, so the final comparison notices a changed, added or removed
    // item.
    const QHash<QString, QString> before = keychain->items;
    app.click(app.waitFor(QStringLiteral("mobile-auth-offline")));
    ASSERT_NE(app.waitFor(QStringLiteral("mobile-home")), nullptr);
    EXPECT_FALSE(app.state->signedIn());
    EXPECT_TRUE(app.state->token().isEmpty());

    app.state->backToLogin();
    ASSERT_NE(app.waitFor(QStringLiteral("mobile-auth")), nullptr);
    // Leaves time for a late write to land before the keychain is compared.
    QTest::qWait(200);
    EXPECT_EQ(keychain->items, before);
}

TEST(MobileRoot, GoingOfflineWorksWhileASubmitRuns)
{
    SignInApp app(phoneLook(OrvexTargetPlatform::Android, std::make_shared<InMemorySecureStorage>()));
    ASSERT_NE(app.waitFor(QStringLiteral("mobile-auth")), nullptr);
    signInAsAda(app);
    // Silenced only once the sign-in screen is up, so it is the submit that hangs and not the
    // start-up.
    app.service.setNeverAnswer(true);
    app.click(app.waitFor(QStringLiteral("mobile-auth-primary")));
    QObject *login = loginOf(app);
    ASSERT_NE(login, nullptr);
    // The label and the disabled button are only meaningful once the submit is under way, so busy
    // is awaited first.
    ASSERT_TRUE(spinUntil([&] { return login->property("busy").toBool(); }));
    EXPECT_EQ(app.waitFor(QStringLiteral("mobile-auth-primary"))->property("label").toString(), QStringLiteral("处理中…"));
    EXPECT_FALSE(app.waitFor(QStringLiteral("mobile-auth-primary"))->isEnabled());
    app.click(app.waitFor(QStringLiteral("mobile-auth-offline")));
    ASSERT_NE(app.waitFor(QStringLiteral("mobile-home")), nullptr);
    EXPECT_FALSE(app.state->signedIn());
}

TEST(MobileRoot, TheRememberedPasswordChangesOnlyWhenItIsRemembered)
{
    // The unremembered case stores an empty account and password; an update must not bring a
    // password into that record.
    for (const bool remembered : {false, true}) {
        auto keychain = std::make_shared<InMemorySecureStorage>();
        SignInApp app(phoneLook(OrvexTargetPlatform::Android, keychain), [&](SignInApp &app) {
            saveRecord(app, AuthLocalPrefs{remembered, remembered ? QStringLiteral("ada") : QString(),
                                           remembered ? QStringLiteral("pa55-word") : QString(), false, std::nullopt});
        });
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-auth")), nullptr);
        const AuthLocalPrefs before = storedRecord(*keychain);
        app.state->updateRememberedPassword(QStringLiteral("new-pa55-word"));
        if (remembered) {
            ASSERT_TRUE(spinUntil([&] { return storedRecord(*keychain).password == QStringLiteral("new-pa55-word"); }));
            // Starting from the earlier record and changing one field shows that the update left
            // the other fields as they were.
            AuthLocalPrefs expected = before;
            expected.password = QStringLiteral("new-pa55-word");
            EXPECT_EQ(storedRecord(*keychain), expected);
        } else {
            // Nothing should change here, so there is no condition to wait for; the pause gives an
            // unwanted write time to show up.
            QTest::qWait(200);
            EXPECT_EQ(storedRecord(*keychain), before);
        }
    }
}

} // namespace
