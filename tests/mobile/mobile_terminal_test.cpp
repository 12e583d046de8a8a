/*
 * Each case drives one SshTerminalSession against a private sshd and judges it from two sides: the
 * text its emulator holds and the number of login shells counted on the server. The fixture opens
 * a phone device first and passes that device's connection to the session through the login, so
 * the order in SetUp matters. Cases connect, type a line and wait for text, with a fresh marker
 * from m1 to m10 for each runLine call. TearDown drops the session and waits for the shell count
 * to fall to zero, because later cases compare that count with exactly one.
 */
#include "mobile_workspace_rig.h"

#include "fixtures/sshd/sshd_test_suite.h"
#include "mobile/terminal/mobile_ssh_terminal.h"
#include "support/sshd_rig_connector.h"
#include "workbench/terminal/terminal_test_support.h"

#include <QTest>

// The phone's terminal on the device's one connection, against a private sshd with the
// machine's bash: the shell it starts, how an ended shell reads, interrupt, clear,
// restart, the scroll-back, and what is left on the device after a close or dispose.
namespace {

using mobile_workspace_test::PhoneDeviceOnSshd;
using mobile_workspace_test::remoteLoginShells;
using terminal_test::allText;
using terminal_test::connectAndWait;
using terminal_test::runLine;
using terminal_test::waitForText;

class MobileTerminal : public SshdTestSuite {
protected:
    void SetUp() override
    {
        // The base sets up first because the next line dereferences sshd_, and the phone must be
        // open before login() reads its connection.
        SshdTestSuite::SetUp();
        ASSERT_TRUE(phone_.open(*sshd_));
        // Building the session does not connect it. Cases call connectAndWait or startConnect
        // themselves, which lets one of them try interrupt() before a shell exists.
        session_ = std::make_unique<SshTerminalSession>(login(), MobileSshTerminal::options());
    }
    void TearDown() override
    {
        // The session goes before the count is taken, and the count is polled because the server
        // ends a shell in its own time.
        session_.reset();
        // Every case leaves no shell behind, so the next one counts from none.
        EXPECT_TRUE(pollUntil([&] { return remoteLoginShells(*sshd_) == 0; }, 20000));
    }

    // Needs an open phone_, since it reads the connection out of the device's session.
    WorkbenchDeviceLogin login() const
    {
        WorkbenchDeviceLogin login;
        login.host = sshd_->host();
        login.username = sshd_->user();
        login.password = sshd_->password();
        login.sharedConnection = phone_.device.session->connection();
        return login;
    }

    // Declared before session_, so it is destroyed after it and the device outlives the session
    // that uses its connection.
    PhoneDeviceOnSshd phone_;
    std::unique_ptr<SshTerminalSession> session_;
};

} // namespace

TEST_F(MobileTerminal, TheShellNamesItsTerminalAndFollowsResizesOnTheSharedConnection)
{
    connectAndWait(*session_);
    EXPECT_FALSE(session_->ownsConnection()) << "the phone's terminal never opens a connection of its own";
    // The typed line is echoed with the variable names in it, so the expanded text can only come
    // from the shell's output.
    runLine(*session_, QStringLiteral("echo \"[$TERM $COLORTERM]\""), QStringLiteral("m1"));
    EXPECT_TRUE(allText(*session_->terminal()).contains(QStringLiteral("[xterm-256color truecolor]")))
        << allText(*session_->terminal()).toStdString();
    // stty size prints rows before columns, so "33 71" also fixes the argument order as rows, then
    // columns.
    session_->terminal()->resize(33, 71);
    runLine(*session_, QStringLiteral("echo \"size=$(stty size)\""), QStringLiteral("m2"));
    EXPECT_TRUE(allText(*session_->terminal()).contains(QStringLiteral("size=33 71")));
}

TEST_F(MobileTerminal, AnEndedShellReadsHowItEndedAndShowingItAgainStartsANewOne)
{
    // A plain exit gives a message without a code, while 3 is carried into the text. In the last
    // case $$ is the shell's own process id, so the login shell itself dies of the signal.
    const struct {
        QString line;
        QString message;
    } cases[] = {
        {QStringLiteral("exit"), QStringLiteral("终端会话已结束。")},
        {QStringLiteral("exit 3"), QStringLiteral("终端会话已结束（退出码 3）。")},
        {QStringLiteral("kill -KILL $$"), QStringLiteral("终端会话已由远端信号 KILL 结束。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // The same session goes round the loop, so the second and third rounds start from
        // Disconnected and need a new shell.
        connectAndWait(*session_);
        session_->terminal()->sendText(c.line + QStringLiteral("\r"));
        ASSERT_TRUE(spinUntil([&] { return session_->stage() == SshTerminalStage::Disconnected; }, 20000))
            << session_->errorMessage().toStdString();
        EXPECT_EQ(session_->errorMessage(), c.message);
    }
    // The emulator keeps what the shells wrote.
    EXPECT_TRUE(allText(*session_->terminal()).contains(QStringLiteral("exit 3")));
}

TEST_F(MobileTerminal, InterruptSendsOneCtrlCAndNothingWhenNotConnected)
{
    session_->interrupt(); // before any shell: nothing to send to, nothing happens
    // A session that was never started already reads Connecting, so this stage alone does not mean
    // that an attempt is running.
    EXPECT_EQ(session_->stage(), SshTerminalStage::Connecting);
    connectAndWait(*session_);

    // A raw read shows exactly the bytes that came.
    session_->terminal()->sendText(
        QStringLiteral("stty raw -echo; b=$(dd bs=16 count=1 2>/dev/null | od -An -tx1); stty sane; echo \"got[$b]\"\r"));
    // Gives stty raw time to take effect. Before that the terminal would turn the byte into a
    // signal and end the line instead of delivering it to dd.
    QTest::qWait(800);
    session_->interrupt();
    // od prints each byte as a space and two hex digits, so a single 0x03 reads " 03". A second
    // one in the same read would give " 03 03" and miss the closing bracket.
    ASSERT_TRUE(waitForText(*session_->terminal(), QStringLiteral("got[ 03]"))) << allText(*session_->terminal()).toStdString();

    // A running job is interrupted; the shell goes on.
    session_->terminal()->sendText(QStringLiteral("sleep 60; echo slept-$((40+2))\r"));
    QTest::qWait(800);
    session_->interrupt();
    runLine(*session_, QStringLiteral("echo after"), QStringLiteral("m3"));
    // The shell works out 40+2 only when it runs the echo, so slept-42 cannot come from the typed
    // line. Its absence shows that the interrupt dropped the rest of the line along with sleep.
    EXPECT_FALSE(allText(*session_->terminal()).contains(QStringLiteral("slept-42")));
}

TEST_F(MobileTerminal, ClearIsLocalAndRestartWritesBelowTheOldOutput)
{
    connectAndWait(*session_);
    runLine(*session_, QStringLiteral("seq 1 200"), QStringLiteral("m4"));
    // Guards the check after clear(): with no history to begin with, a size of zero would prove
    // nothing.
    ASSERT_GT(session_->terminal()->historySize(), 0);
    session_->clear();
    EXPECT_EQ(session_->terminal()->historySize(), 0);
    EXPECT_EQ(allText(*session_->terminal()).trimmed(), QString());
    // The shell is untouched: it still answers.
    runLine(*session_, QStringLiteral("echo still-here"), QStringLiteral("m5"));

    session_->restart();
    ASSERT_TRUE(waitForSshdLogin([&] { return session_->stage() == SshTerminalStage::Connected; }));
    runLine(*session_, QStringLiteral("echo second-shell"), QStringLiteral("m6"));
    const QString text = allText(*session_->terminal());
    EXPECT_LT(text.indexOf(QStringLiteral("m5-done")), text.indexOf(QStringLiteral("m6-done"))) << text.toStdString();
}

TEST_F(MobileTerminal, KeepsSixThousandLinesAndShowsMalformedUtf8AsReplacementCharacters)
{
    connectAndWait(*session_);
    // More lines than the scroll-back holds, so the history sits exactly at its limit and the
    // oldest numbers have dropped off the top.
    runLine(*session_, QStringLiteral("seq 1 10000"), QStringLiteral("m7"));
    TerminalEmulator &terminal = *session_->terminal();
    EXPECT_EQ(terminal.historySize(), MobileSshTerminal::kScrollbackLines);
    EXPECT_FALSE(allText(terminal).startsWith(QStringLiteral("1\n")));

    // The shell's printf writes the raw bytes FF and C3. FF never occurs in UTF-8, and C3 needs a
    // continuation byte but meets "]", which must survive. One replacement character for each byte
    // or one for the pair both pass.
    runLine(*session_, QStringLiteral("printf 'bad[\\xff\\xc3]ok\\n'"), QStringLiteral("m8"));
    EXPECT_EQ(session_->stage(), SshTerminalStage::Connected);
    EXPECT_TRUE(allText(terminal).contains(QStringLiteral("bad[\uFFFD\uFFFD]ok")) ||
                allText(terminal).contains(QStringLiteral("bad[\uFFFD]ok")))
        << allText(terminal).toStdString();
}

TEST_F(MobileTerminal, TwoQuickShowsStartOneShellAndACloseWhileStartingEndsTheLateOne)
{
    session_->startConnect();
    // Follows at once, without waiting for the first call to reach Connected; the count below
    // shows that it added no second shell.
    session_->startConnect();
    ASSERT_TRUE(waitForSshdLogin([&] { return session_->stage() == SshTerminalStage::Connected; }));
    runLine(*session_, QStringLiteral("true"), QStringLiteral("m9"));
    EXPECT_EQ(remoteLoginShells(*sshd_), 1);

    // Closing ends the shell and shows the terminal as disconnected, without a message.
    ssh_test::await(session_->closeShell());
    EXPECT_EQ(session_->stage(), SshTerminalStage::Disconnected);
    EXPECT_EQ(session_->errorMessage(), QString());
    ASSERT_TRUE(pollUntil([&] { return remoteLoginShells(*sshd_) == 0; }, 20000));

    // A close while the shell is still starting: the shell that arrives is ended.
    session_->startConnect();
    ssh_test::await(session_->closeShell());
    EXPECT_EQ(session_->stage(), SshTerminalStage::Disconnected);
    // Leaves time for the late shell to arrive, then checks the stage again: its arrival must not
    // turn a closed terminal back to Connected.
    QTest::qWait(1500);
    EXPECT_EQ(session_->stage(), SshTerminalStage::Disconnected);
    EXPECT_TRUE(pollUntil([&] { return remoteLoginShells(*sshd_) == 0; }, 20000));
}

TEST_F(MobileTerminal, DisposeEndsTheShellAndLeavesTheConnectionOpen)
{
    connectAndWait(*session_);
    runLine(*session_, QStringLiteral("true"), QStringLiteral("m10"));
    ASSERT_EQ(remoteLoginShells(*sshd_), 1);
    session_->dispose();
    EXPECT_TRUE(pollUntil([&] { return remoteLoginShells(*sshd_) == 0; }, 20000));
    // A command that still answers on the phone's connection shows that dispose() ended the shell
    // without closing what it ran on.
    const SshCommandResult result = ssh_test::await(phone_.connection()->runCommand(QStringLiteral("echo open")));
    EXPECT_EQ(result.stdoutText.trimmed(), QStringLiteral("open"));
}
