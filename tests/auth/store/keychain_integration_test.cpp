#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The keychain tests of keychain_session_test.cpp, run against a real Secret Service:
// a private D-Bus session with gnome-keyring unlocked by a throwaway password, in a
// throwaway home folder so no real keyring is touched.
TEST(KeychainIntegration, RealKeyringInAPrivateSession)
{
    const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (dbus.isEmpty() || keyring.isEmpty())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed; the real-keyring test cannot run";

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    QProcess session;
    session.setProcessEnvironment(environment);
    session.setProcessChannelMode(QProcess::MergedChannels);
    // The daemon reads the unlock password on stdin; the session ends with the tests.
    const QString script = QStringLiteral(
        "printf '%s' \"$1\" | \"$2\" --unlock --components=secrets >/dev/null || exit 97; exec \"$3\"");
    session.start(dbus, {QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), script,
                         QStringLiteral("sh"), QStringLiteral("orvexdeck-test-keyring"), keyring,
                         QStringLiteral(KEYCHAIN_SESSION_TESTS)});
    ASSERT_TRUE(session.waitForStarted());
    ASSERT_TRUE(session.waitForFinished(120000)) << "the keyring session did not finish";
    const QString output = QString::fromLocal8Bit(session.readAll());
    EXPECT_EQ(session.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(session.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 2 tests"))) << output.toStdString();
}
