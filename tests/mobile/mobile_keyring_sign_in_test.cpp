// The phone's sign-in from the real root with the real keyring behind the phone's store:
// gnome-keyring unlocked by a throwaway password in a private D-Bus session and a
// throwaway home (no real keyring is touched). The outer case starts that session and
// this same program in it; the inner suite signs in, remembering the login and staying
// signed in, and the next start finds the session in the keyring and nothing in a file.
#include "auth/store/keychain_secure_storage.h"

#include "support/private_keyring_session.h"
#include "support/sign_in_app_rig.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <gtest/gtest.h>

namespace {

constexpr const char *kInsideSession = "ORVEXDECK_TEST_KEYRING_SESSION";

sign_in_rig::PhoneMode keyringPhone()
{
    sign_in_rig::PhoneMode phone;
    phone.platform = OrvexTargetPlatform::Android;
    phone.keychain = std::make_shared<KeychainSecureStorage>(QStringLiteral("OrvexDeckTest"));
    return phone;
}

// Every file below the folder whose bytes hold the text.
QStringList filesHolding(const QString &folder, const QByteArray &text)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            found << file.fileName();
    }
    return found;
}

TEST(MobileKeyringSession, SignInKeepsTheLoginInTheKeyringAcrossStarts)
{
    if (!qEnvironmentVariableIsSet(kInsideSession))
        GTEST_SKIP() << "runs inside the keyring session that MobileKeyringSignIn starts";
    QString token;
    {
        sign_in_rig::SignInApp app(keyringPhone());
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-auth")), nullptr);
        app.type(QStringLiteral("mobile-login-account-input"), QStringLiteral("ada"));
        app.type(QStringLiteral("mobile-login-password-input"), QStringLiteral("pa55-word"));
        app.click(app.waitFor(QStringLiteral("mobile-auth-remember")));
        app.click(app.waitFor(QStringLiteral("mobile-auth-keep-signed-in")));
        app.click(app.waitFor(QStringLiteral("mobile-auth-primary")));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-home")), nullptr);
        token = app.state->token();
        ASSERT_FALSE(token.isEmpty());
    }
    // Neither the password nor the token lies in a file of the home folder, but the
    // keyring's own (encrypted) one.
    const QString home = qEnvironmentVariable("HOME");
    EXPECT_EQ(filesHolding(home, "pa55-word"), QStringList());
    EXPECT_EQ(filesHolding(home, token.toUtf8()), QStringList());

    // The next start reads the record back from the keyring: it checks the stored token
    // with the account service (a new one, which refuses it, so the sign-in screen opens)
    // and fills the form with the remembered login.
    sign_in_rig::SignInApp next(keyringPhone());
    QQuickItem *screen = next.waitFor(QStringLiteral("mobile-auth"));
    ASSERT_NE(screen, nullptr);
    const QList<FakeAccountService::Recorded> checks = next.service.requestsTo(QStringLiteral("/api/auth/me"));
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks.first().headers.value("authorization"), "Bearer " + token.toUtf8());
    QObject *login = screen->property("login").value<QObject *>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->property("account").toString(), QStringLiteral("ada"));
    EXPECT_EQ(login->property("password").toString(), QStringLiteral("pa55-word"));
}

TEST(MobileKeyringSignIn, RealKeyringInAPrivateSession)
{
    const std::optional<QStringList> tools = private_keyring::tools();
    if (!tools)
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed; the real-keyring test cannot run";

    QProcessEnvironment inside;
    inside.insert(QString::fromLatin1(kInsideSession), QStringLiteral("1"));
    const private_keyring::Run session =
        private_keyring::run(*tools, QCoreApplication::applicationFilePath(),
                             {QStringLiteral("--gtest_filter=MobileKeyringSession.*")}, inside, 180000);
    ASSERT_TRUE(session.finished) << "the keyring session did not finish";
    EXPECT_EQ(session.exitStatus, QProcess::NormalExit) << session.output.toStdString();
    EXPECT_EQ(session.exitCode, 0) << session.output.toStdString();
    EXPECT_TRUE(session.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << session.output.toStdString();
}

} // namespace
