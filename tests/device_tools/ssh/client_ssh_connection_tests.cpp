#include "ssh_test_support.h"

#include "device_tools/ssh/client_ssh_connection.h"
#include "device_tools/ssh/ssh_exceptions.h"
#include "device_tools/ssh/ssh_messages.h"

#include <QFile>
#include "fixtures/sshd/sshd_test_suite.h"
#include "fixtures/sshd/stalling_login_server.h"

using namespace ssh_test;

namespace {

class SshConnectionTest : public SshdTestSuite {
protected:

    std::shared_ptr<SshConnection> connect() { return await(connector_->connect(profileFor(*sshd_))); }

    IsolatedConnector connector_;
};


TEST_F(SshConnectionTest, PasswordLoginRunsCommandsWithSeparateOutputAndExitCode)
{
    auto connection = connect();
    const auto result = await(connection->runCommand(QStringLiteral("echo out; echo err >&2; whoami >&2; exit 3")));
    EXPECT_EQ(result.stdoutText, QStringLiteral("out\n"));
    EXPECT_EQ(result.stderrText, QStringLiteral("err\n") + sshd_->user() + u'\n');
    EXPECT_EQ(result.exitCode, 3);

    // Malformed UTF-8 comes back with replacement characters, not as a failure.
    const auto bytes = await(connection->runCommand(QStringLiteral("printf 'a\\377b'")));
    EXPECT_EQ(bytes.stdoutText, QStringLiteral("a\uFFFDb"));
    EXPECT_EQ(bytes.exitCode, 0);

    // A command of only spaces never reaches the device, and the connection stays usable.
    EXPECT_EQ(failureOf(connection->runCommand(QStringLiteral("   "))), QStringLiteral("SSH 命令不能为空。"));
    EXPECT_EQ(await(connection->runCommand(QStringLiteral("echo still"))).stdoutText, QStringLiteral("still\n"));
    await(connection->close());
    await(connection->close());
}

TEST_F(SshConnectionTest, LargeOutputArrivesWholeAndOversizedOutputFailsClearly)
{
    auto connection = connect();
    const auto result = await(connection->runCommand(QStringLiteral("head -c 3000000 /dev/zero | tr '\\0' x")));
    EXPECT_EQ(result.stdoutText.size(), 3000000);
    const QString message = failureOf(connection->runCommand(
        QStringLiteral("head -c %1 /dev/zero").arg(ClientSshConnection::kCommandOutputCap + 1024 * 1024)));
    EXPECT_TRUE(message.startsWith(QStringLiteral("SSH 命令执行失败："))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("32 MB"))) << message.toStdString();
    EXPECT_EQ(await(connection->runCommand(QStringLiteral("echo ok"))).stdoutText, QStringLiteral("ok\n"));
}

TEST_F(SshConnectionTest, LoginFailuresHaveTheirMessages)
{
    auto wrong = profileFor(*sshd_);
    wrong.password = QStringLiteral("not-the-password");
    try {
        await(connector_->connect(wrong));
        FAIL() << "wrong password accepted";
    } catch (const SshConnectionException &error) {
        EXPECT_EQ(error.message(), SshMessages::kLoginFailed);
        EXPECT_TRUE(error.cause().has_value());
    }

    auto closed = profileFor(*sshd_);
    closed.port = SshdFixture::freeLoopbackPort();
    EXPECT_EQ(failureOf(connector_->connect(closed)), SshMessages::kRefused);

    auto blank = profileFor(*sshd_);
    blank.password.clear();
    EXPECT_EQ(failureOf(connector_->connect(blank)), QStringLiteral("请输入 SSH 密码。"));
}

TEST_F(SshConnectionTest, PeerThatAcceptsAndStallsTimesOut)
{
    StallingListener stalling;
    auto profile = profileFor(*sshd_);
    profile.port = stalling.port();
    profile.connectTimeout = std::chrono::milliseconds(800);
    EXPECT_EQ(failureOf(connector_->connect(profile)), SshMessages::kTimeout);
}

TEST_F(SshConnectionTest, PeerThatStallsDuringLoginTimesOut)
{
    // A device too busy to answer the login in time is slow, not one without login methods.
    StallingLoginServer stalling;
    ASSERT_NE(stalling.port(), 0);
    auto profile = profileFor(*sshd_);
    profile.port = stalling.port();
    profile.connectTimeout = std::chrono::seconds(2);
    try {
        await(connector_->connect(profile));
        FAIL() << "a login that was never answered succeeded";
    } catch (const SshConnectionException &error) {
        EXPECT_EQ(error.message(), SshMessages::kTimeout) << error.toString().toStdString();
        EXPECT_FALSE(error.cause().value_or(QString()).contains(QStringLiteral("offers"))) << error.toString().toStdString();
    }
    EXPECT_TRUE(stalling.keyExchangeDone());
}

TEST_F(SshConnectionTest, HostKeyIsRecordedOwnerOnly)
{
    auto connection = connect();
    await(connection->close());
    QFile record(connector_.knownHosts()->filePath());
    ASSERT_TRUE(record.exists());
    EXPECT_EQ(record.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

TEST(SshHostKey, ChangedKeyIsRefusedWithItsOwnMessageUntilForgotten)
{
    SshdFixture sshd;
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    IsolatedConnector connector;
    await(await(connector->connect(profileFor(sshd)))->close());
    // The record survives into a new connector that reads the same file.
    ClientSshConnector later(std::make_shared<SshKnownHosts>(connector.knownHosts()->filePath()));
    await(await(later.connect(profileFor(sshd)))->close());

    ASSERT_TRUE(sshd.restartWithNewHostKey()) << sshd.error().toStdString();
    try {
        await(later.connect(profileFor(sshd)));
        FAIL() << "changed host key accepted";
    } catch (const SshConnectionException &error) {
        EXPECT_EQ(error.message(), SshMessages::kHostKeyChanged);
        EXPECT_FALSE(error.cause().has_value());
    }
    // Refused before login: the server never saw a password attempt.
    EXPECT_EQ(sshd.log().count(QStringLiteral("Accepted password")), 2) << sshd.log().toStdString();

    connector.knownHosts()->forget(sshd.host(), sshd.port());
    ClientSshConnector cleared(std::make_shared<SshKnownHosts>(connector.knownHosts()->filePath()));
    await(await(cleared.connect(profileFor(sshd)))->close());
}

TEST_F(SshConnectionTest, ManyChannelsAtOnceOnOneConnection)
{
    auto connection = connect();
    std::vector<Outcome<SshCommandResult>> outcomes(32);
    for (int i = 0; i < 32; ++i)
        record<SshCommandResult>(connection->runCommand(QStringLiteral("sleep 0.3; echo %1").arg(i)), &outcomes[i]);
    ASSERT_TRUE(spinUntil([&] { return std::all_of(outcomes.begin(), outcomes.end(), [](auto &o) { return o.done; }); },
                          60000));
    for (int i = 0; i < 32; ++i) {
        ASSERT_FALSE(outcomes[i].error) << i;
        EXPECT_EQ(outcomes[i].value->stdoutText, QString::number(i) + u'\n');
    }
}

TEST_F(SshConnectionTest, ClosingEndsRunningCommandsAndLaterRequestsFail)
{
    auto connection = connect();
    Outcome<SshCommandResult> running;
    record<SshCommandResult>(connection->runCommand(QStringLiteral("sleep 30")), &running);
    QCoreApplication::processEvents();
    await(connection->close());
    ASSERT_TRUE(spinUntil([&] { return running.done; }));
    EXPECT_TRUE(running.error);
    EXPECT_TRUE(failureOf(connection->runCommand(QStringLiteral("true"))).startsWith(QStringLiteral("SSH 命令执行失败：")));
}

} // namespace
