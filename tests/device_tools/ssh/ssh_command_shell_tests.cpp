/*
 * Runs commands through a shell object against a real sshd and checks output, exit status and how
 * often a login happens. The first two tests share one server process, started for the suite, and
 * build a fresh login each time from its host, port, user and password. Logins are counted by
 * reading the server's log, so a test compares the count before and after its commands. Because
 * the server is shared, a test that changes the account must put it back before it ends. The last
 * test needs no server and covers a connection that cannot be made.
 */
#include "device_tools/ssh/ssh_test_support.h"

#include "device_tools/ssh/ssh_command_shell.h"
#include "device_tools/ssh/ssh_exceptions.h"
#include "device_tools/ssh/ssh_known_hosts.h"

#include "support/ssh_shell_test_login.h"

#include <QTemporaryDir>

// A device's own small shell against a private sshd whose user has real sudo: one login
// for every command, both streams in arrival order with the exit status, and privileged
// commands fed the password on their input.
namespace {

class SshCommandShellOnDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sshd_ = new SshdFixture();
        ASSERT_TRUE(sshd_->start()) << sshd_->error().toStdString();
        ASSERT_TRUE(sshd_->installSudo()) << sshd_->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete sshd_;
        sshd_ = nullptr;
    }
    // A failed assertion in the suite setup only leaves that function, so the server is checked
    // again here before a test uses it.
    void SetUp() override { ASSERT_TRUE(sshd_ && sshd_->port() != 0); }

    SshShellLogin login(const QString &password) const
    {
        SshShellLogin login;
        login.host = sshd_->host();
        login.port = sshd_->port();
        login.username = sshd_->user();
        login.password = password;
        // The known hosts file lies in this test's own temporary folder, so no host key carries
        // over from one test to the next.
        login.connector = std::make_shared<SshdRigConnector>(
            std::make_shared<SshKnownHosts>(dir_.filePath(QStringLiteral("known_hosts.json"))));
        return login;
    }
    // Counts over the whole log, which the suite's tests share, so only the difference between two
    // readings says something about one test.
    int acceptedLogins() const { return int(sshd_->log().count(QStringLiteral("Accepted password for "))); }

    QTemporaryDir dir_;
    inline static SshdFixture *sshd_ = nullptr;
};

TEST_F(SshCommandShellOnDevice, RunsCommandsOverOneLoginWithBothStreamsInArrivalOrder)
{
    SshCommandShell shell(login(sshd_->password()));
    const int before = acceptedLogins();
    // The pauses in the first case keep the two streams from racing, so the order is fixed. In the
    // second, octal 303 251 is the UTF-8 form of é, while 377 is never valid UTF-8 and comes back
    // as U+FFFD. In the last the command's shell kills itself, so there is no exit code to report.
    const struct {
        const char *command;
        const char *output;
        std::optional<int> exitCode;
    } cases[] = {
        {"echo one; sleep 0.2; echo two >&2; sleep 0.2; echo three", "one\ntwo\nthree\n", 0},
        {"printf 'caf\\303\\251 \\377'; exit 3", "café \xEF\xBF\xBD", 3},
        {"echo only-error >&2; false", "only-error\n", 1},
        {"kill -9 $$", "", std::nullopt},
    };
    for (const auto &c : cases) {
        const SshShellRun run = ssh_test::await(shell.run(QString::fromUtf8(c.command)));
        EXPECT_EQ(run.output, QString::fromUtf8(c.output)) << c.command;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.command;
    }
    EXPECT_EQ(acceptedLogins() - before, 1) << "every command goes over the one kept login";
    ssh_test::await(shell.close());
    // The result is not checked; the command is here to force a login after the close.
    ssh_test::await(shell.run(QStringLiteral("true")));
    EXPECT_EQ(acceptedLogins() - before, 2) << "after close the next command logs in again";
}

TEST_F(SshCommandShellOnDevice, PrivilegedCommandsTakeThePasswordOnTheirInputAndEndWhenRefused)
{
    SshCommandShell shell(login(sshd_->password()));
    const SshShellRun root = ssh_test::await(shell.runPrivileged(QStringLiteral("id -u")));
    EXPECT_EQ(root.output, QStringLiteral("0\n"));
    EXPECT_EQ(root.exitCode, 0);
    // The input is closed after the password line, so a reader ends instead of waiting.
    const SshShellRun reader = ssh_test::await(shell.runPrivileged(QStringLiteral("cat")), 20000);
    EXPECT_EQ(reader.output, QString());
    EXPECT_EQ(reader.exitCode, 0);

    // The password changes on the device under a login that stays open: sudo refuses it.
    ASSERT_TRUE(changeTestUserPassword(*sshd_, QStringLiteral("another-password")));
    const SshShellRun denied = ssh_test::await(shell.runPrivileged(QStringLiteral("id -u")), 30000);
    // The password is restored before the checks, so a failed expectation cannot leave the shared
    // account changed for other tests.
    ASSERT_TRUE(changeTestUserPassword(*sshd_, sshd_->password()));
    EXPECT_NE(denied.exitCode, 0);
    EXPECT_FALSE(denied.output.contains(QStringLiteral("0\n"))) << denied.output.toStdString();
    EXPECT_FALSE(denied.succeeded());
}

TEST(SshCommandShellLogin, AnUnreachableDeviceFailsAndIsTriedAgainNextTime)
{
    QTemporaryDir dir;
    SshShellLogin login;
    login.host = QStringLiteral("127.0.0.1");
    login.port = SshdFixture::freeLoopbackPort();
    login.username = QStringLiteral("nobody");
    login.password = QStringLiteral("x");
    login.connector = std::make_shared<ClientSshConnector>(
        std::make_shared<SshKnownHosts>(dir.filePath(QStringLiteral("known_hosts.json"))));
    SshCommandShell shell(login);
    // The second round shows that a failed login is not kept: the same shell object throws a
    // connection error again.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW(ssh_test::await(shell.run(QStringLiteral("true"))), SshConnectionException) << attempt;
}

} // namespace
