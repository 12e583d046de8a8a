#include "ssh_test_support.h"

#include "device_tools/ssh/ssh_exceptions.h"

#include <QTcpServer>
#include <QTcpSocket>
#include "fixtures/sshd/sshd_test_suite.h"

using namespace ssh_test;

namespace {

class SshChannelTest : public SshdTestSuite {
protected:
    void SetUp() override
    {
        SshdTestSuite::SetUp();
        if (HasFatalFailure())
            return;
        connection_ = await(connector_->connect(profileFor(*sshd_)));
    }
    void TearDown() override
    {
        if (connection_)
            await(connection_->close());
    }

    IsolatedConnector connector_;
    std::shared_ptr<SshConnection> connection_;
};


struct Collected {
    QByteArray out;
    QByteArray err;
};

void collect(SshProcessSession *session, Collected *into)
{
    QObject::connect(session, &SshProcessSession::stdoutData, session,
                     [into](const QByteArray &chunk) { into->out.append(chunk); });
    QObject::connect(session, &SshProcessSession::stderrData, session,
                     [into](const QByteArray &chunk) { into->err.append(chunk); });
}

TEST_F(SshChannelTest, ProcessReadsInputUntilEndOfFileAndReportsItsExit)
{
    auto process = await(connection_->startCommand(QStringLiteral("cat; echo done >&2; exit 7")));
    Collected output;
    process->write(QByteArray("hello "));
    process->write(QByteArray());
    process->write(QByteArray("world"));
    // Output that arrived before anything listened is still delivered.
    spinUntil([] { return false; }, 300);
    collect(process.get(), &output);
    await(process->closeInput());
    process->write(QByteArray("ignored after end of input"));
    const auto exit = await(process->exit());
    EXPECT_EQ(exit.exitCode, 7);
    EXPECT_FALSE(exit.signal.has_value());
    spinUntil([&] { return output.err == "done\n"; });
    EXPECT_EQ(output.out, QByteArray("hello world"));
    EXPECT_EQ(output.err, QByteArray("done\n"));
    // Every read of exit gives the same result.
    EXPECT_EQ(await(process->exit()).exitCode, 7);
}

TEST_F(SshChannelTest, TerminalHasItsTypeAndSizeAndFollowsResizes)
{
    auto process = await(connection_->startCommand(
        QStringLiteral("echo TERM=$TERM; stty size; read line; stty size; read line"), true));
    Collected output;
    collect(process.get(), &output);
    ASSERT_TRUE(spinUntil([&] { return output.out.contains("24 80"); })) << output.out.toStdString();
    EXPECT_TRUE(output.out.contains("TERM=xterm-256color")) << output.out.toStdString();
    process->resizeTerminal(0, 24); // ignored
    process->resizeTerminal(132, 40);
    process->write(QByteArray("\n"));
    ASSERT_TRUE(spinUntil([&] { return output.out.contains("40 132"); })) << output.out.toStdString();
    process->write(QByteArray("\n"));
    EXPECT_EQ(await(process->exit()).exitCode, 0);
}

TEST_F(SshChannelTest, TerminateKillsAProcessThatIgnoresTerm)
{
    auto stubborn = await(connection_->startCommand(QStringLiteral("trap '' TERM; echo ready; exec sleep 60")));
    Collected output;
    collect(stubborn.get(), &output);
    // Only once the trap is in place does TERM meet a process that ignores it.
    ASSERT_TRUE(spinUntil([&] { return output.out == "ready\n"; }));
    await(stubborn->terminate());
    const auto exit = await(stubborn->exit());
    EXPECT_EQ(exit.signal, QStringLiteral("KILL"));
    EXPECT_FALSE(exit.exitCode.has_value());
    await(stubborn->terminate()); // later calls do nothing

    auto obliging = await(connection_->startCommand(QStringLiteral("echo ready; exec sleep 60")));
    Collected started;
    collect(obliging.get(), &started);
    ASSERT_TRUE(spinUntil([&] { return started.out == "ready\n"; }));
    await(obliging->terminate());
    EXPECT_EQ(await(obliging->exit()).signal, QStringLiteral("TERM"));
}

TEST_F(SshChannelTest, EmptyCommandIsRefusedBeforeAnyChannel)
{
    EXPECT_EQ(failureOf(connection_->startCommand(QStringLiteral(" \t"))), QStringLiteral("SSH 命令不能为空。"));
}

TEST_F(SshChannelTest, LocalForwardReachesALoopbackServerAsSeenFromTheDevice)
{
    QTcpServer echo;
    ASSERT_TRUE(echo.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&echo, &QTcpServer::newConnection, &echo, [&echo] {
        QTcpSocket *socket = echo.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->write("echo:" + socket->readAll());
        });
    });
    auto channel = await(connection_->forwardLocal(QStringLiteral("127.0.0.1"), echo.serverPort()));
    QByteArray received;
    bool closed = false;
    QObject::connect(channel.get(), &SshForwardChannel::data, [&](const QByteArray &chunk) { received += chunk; });
    QObject::connect(channel.get(), &SshForwardChannel::closed, [&] { closed = true; });
    channel->write(QByteArray("ping"));
    ASSERT_TRUE(spinUntil([&] { return received == "echo:ping"; })) << received.toStdString();
    await(channel->close());

    const QString refused = failureOf(connection_->forwardLocal(QStringLiteral("127.0.0.1"),
                                                                SshdFixture::freeLoopbackPort()));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("无法建立 SSH 本地转发："))) << refused.toStdString();
    // A channel that failed to open leaves the connection working.
    EXPECT_EQ(await(connection_->runCommand(QStringLiteral("echo alive"))).stdoutText, QStringLiteral("alive\n"));
}

TEST_F(SshChannelTest, RemoteForwardDeliversConnectionsArrivingAtTheDevice)
{
    auto forward = await(connection_->forwardRemote(QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(forward);
    ASSERT_GT(forward->port(), 0);
    std::vector<std::unique_ptr<SshForwardChannel>> channels;
    QObject::connect(forward.get(), &SshRemoteForward::connection, [&](SshForwardChannel *channel) {
        channels.emplace_back(channel);
        QObject::connect(channel, &SshForwardChannel::data, [channel](const QByteArray &chunk) {
            channel->write("back:" + chunk);
        });
    });
    // The device's own client connects to the port the device bound.
    const auto reply = await(connection_->runCommand(
        QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1; printf hi >&3; head -c 7 <&3").arg(forward->port())));
    EXPECT_EQ(reply.stdoutText, QStringLiteral("back:hi"));
    EXPECT_EQ(channels.size(), 1u);
    await(forward->close());
    await(forward->close());
    const auto after = await(connection_->runCommand(
        QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1 && echo open || echo refused").arg(forward->port())));
    EXPECT_TRUE(after.stdoutText.contains(QStringLiteral("refused"))) << after.stdoutText.toStdString();
}

TEST(SshForwardPolicy, RefusedRemoteForwardGivesNothing)
{
    SshdFixture sshd(SshdFixture::Options{.allowTcpForwarding = false});
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    IsolatedConnector connector;
    auto connection = await(connector->connect(profileFor(sshd)));
    EXPECT_EQ(await(connection->forwardRemote(QStringLiteral("127.0.0.1"))), nullptr);
    EXPECT_EQ(await(connection->runCommand(QStringLiteral("echo alive"))).stdoutText, QStringLiteral("alive\n"));
    await(connection->close());
}

} // namespace
