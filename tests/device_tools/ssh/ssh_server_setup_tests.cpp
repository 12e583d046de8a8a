#include "ssh_test_support.h"

#include "device_tools/ssh/ssh_exceptions.h"
#include "device_tools/ssh/ssh_messages.h"

using namespace ssh_test;

namespace {

// Device images configure their SSH servers in ways the default fixture does not.
class SshServerSetupTest : public ::testing::Test {
protected:
    bool start(SshdFixture::Options options)
    {
        sshd_ = std::make_unique<SshdFixture>(options);
        if (!sshd_->start()) {
            ADD_FAILURE() << sshd_->error().toStdString();
            return false;
        }
        return true;
    }
    std::shared_ptr<SshConnection> connect() { return await(connector_->connect(profileFor(*sshd_))); }

    std::unique_ptr<SshdFixture> sshd_;
    IsolatedConnector connector_;
};

TEST_F(SshServerSetupTest, KeyboardInteractiveOnlyServerTakesThePasswordThroughItsPrompt)
{
    SshdFixture::Options options;
    options.passwordAuthentication = false;
    options.keyboardInteractive = true;
    ASSERT_TRUE(start(options));
    auto connection = connect();
    EXPECT_EQ(await(connection->runCommand(QStringLiteral("whoami"))).stdoutText, sshd_->user() + u'\n');
    await(connection->close());

    // A wrong password is still a wrong password, and it is given to the prompt once.
    auto wrong = profileFor(*sshd_);
    wrong.password = QStringLiteral("not-the-password");
    EXPECT_EQ(failureOf(connector_->connect(wrong)), SshMessages::kLoginFailed);
}

TEST_F(SshServerSetupTest, ServerOfferingOnlyAKeyExchangeTheLibraryLacksSaysSo)
{
    SshdFixture::Options options;
    options.keyExchangeAlgorithms = QStringLiteral("sntrup761x25519-sha512@openssh.com");
    ASSERT_TRUE(start(options));
    try {
        await(connector_->connect(profileFor(*sshd_)));
        FAIL() << "a handshake without a common key exchange";
    } catch (const SshConnectionException &error) {
        EXPECT_EQ(error.message(), SshMessages::kNoCommonKeyExchange) << error.cause().value_or(QString()).toStdString();
    }
}

TEST_F(SshServerSetupTest, ServerWithoutAPasswordMethodSaysSoInsteadOfBlamingThePassword)
{
    SshdFixture::Options options;
    options.passwordAuthentication = false;
    options.keyboardInteractive = false;
    ASSERT_TRUE(start(options));
    try {
        await(connector_->connect(profileFor(*sshd_)));
        FAIL() << "login without a usable method";
    } catch (const SshConnectionException &error) {
        EXPECT_EQ(error.message(), SshMessages::kNoUsableLoginMethod);
        // The device login reads the cause too: it must not look like a refused password.
        ASSERT_TRUE(error.cause().has_value());
        for (const char *word : {"auth", "password", "permission denied"})
            EXPECT_FALSE(error.cause()->toLower().contains(QLatin1String(word))) << error.cause()->toStdString();
    }
}

TEST_F(SshServerSetupTest, ChannelsBeyondTheServersLimitFailWithTheCauseInWords)
{
    SshdFixture::Options options;
    options.maxSessions = 1;
    ASSERT_TRUE(start(options));
    auto connection = connect();
    const QString cause = SshMessages::channelOpenFailureCause(QStringLiteral("Channel opening failure"));

    auto sftp = await(connection->openSftp());
    EXPECT_EQ(failureOf(connection->runCommand(QStringLiteral("true"))), QStringLiteral("SSH 命令执行失败：") + cause);
    EXPECT_EQ(failureOf(connection->startCommand(QStringLiteral("true"))), QStringLiteral("无法启动远端进程：") + cause);
    EXPECT_EQ(failureOf(connection->openSftp()), QStringLiteral("无法建立 SFTP 通道：") + cause);
    // The channel that is open goes on working, and a freed slot can be used again.
    EXPECT_FALSE(await(sftp->canonicalize(QStringLiteral("."))).isEmpty());
    sftp->close();
    // The server frees the slot a moment after the close; one successful command is
    // enough (a second one could meet the slot it just took).
    bool ran = false;
    EXPECT_TRUE(spinUntil([&] {
        ran = ran || failureOf(connection->runCommand(QStringLiteral("true"))).isEmpty();
        return ran;
    }, 10000));
    await(connection->close());
}

TEST_F(SshServerSetupTest, ShellStartupOutputBreakingSftpIsNamedAsTheCause)
{
    SshdFixture::Options options;
    options.shellStartupOutput = QStringLiteral("Welcome to the robot!");
    ASSERT_TRUE(start(options));
    auto connection = connect();
    const QString message = failureOf(connection->openSftp());
    EXPECT_EQ(message, QStringLiteral("无法建立 SFTP 通道：") +
                           SshMessages::sftpStartFailureCause(QStringLiteral("Invalid sftp packet size!")))
        << message.toStdString();
    // Commands are unaffected: the greeting is just part of their output.
    const auto result = await(connection->runCommand(QStringLiteral("echo ok")));
    EXPECT_TRUE(result.stdoutText.endsWith(QStringLiteral("ok\n"))) << result.stdoutText.toStdString();
    await(connection->close());
}

} // namespace
