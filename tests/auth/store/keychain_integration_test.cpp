#include "support/private_keyring_session.h"

#include <gtest/gtest.h>

// The keychain tests of keychain_session_test.cpp, run against a real Secret Service:
// a private D-Bus session with gnome-keyring unlocked by a throwaway password, in a
// throwaway home folder so no real keyring is touched.
TEST(KeychainIntegration, RealKeyringInAPrivateSession)
{
    const std::optional<QStringList> tools = private_keyring::tools();
    if (!tools)
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed; the real-keyring test cannot run";

    const private_keyring::Run session = private_keyring::run(*tools, QStringLiteral(KEYCHAIN_SESSION_TESTS), {});
    ASSERT_TRUE(session.finished) << "the keyring session did not finish";
    const QString &output = session.output;
    EXPECT_EQ(session.exitStatus, QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(session.exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 2 tests"))) << output.toStdString();
}
