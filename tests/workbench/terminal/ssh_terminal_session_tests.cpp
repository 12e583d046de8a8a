/*
 * Runs terminal sessions against a real private sshd and judges them by the text in their
 * emulator. The fixture starts the server and wraps it in a login; a test builds a session from
 * that login, connects it, types shell lines with runLine() and searches allText(). That text
 * holds the echo of the typed line as well as its output, so the checks look for values only the
 * shell can have filled in, such as an expanded $(pwd). A session that has ended or failed comes
 * back through retry(), not through another startConnect().
 */
#include "workbench/terminal/terminal_test_support.h"

#include "fixtures/sshd/sshd_test_suite.h"
#include "support/scoped_environment.h"
#include "device_tools/ssh/ssh_connection_profile.h"
#include "workbench/terminal/ssh_terminal_session.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <unistd.h>
#include "support/sshd_rig_connector.h"

// Terminal sessions against a private sshd: the login shell under its pseudo-terminal,
// the working-directory line, the end of a shell and the connection rule.
namespace {

using ssh_test::await;
using terminal_test::allText;
using terminal_test::connectAndWait;
using terminal_test::connectTo;
using terminal_test::runLine;
using terminal_test::ForeignConnector;
using terminal_test::SshdLogin;
using terminal_test::waitForText;

// While it lives, the test user's interactive shells print "ran-cd:<folder>" for each
// cd they run; the user's .bashrc is put back afterwards.
class ShellRunsReportCd {
public:
    // The old content is read before the append so that the destructor can write it back. Only
    // shells started after this point see the change, so the object has to exist before the
    // session connects.
    explicit ShellRunsReportCd(const QString &home) : path_(QDir(home).filePath(QStringLiteral(".bashrc")))
    {
        QFile file(path_);
        if (file.open(QIODevice::ReadOnly))
            original_ = file.readAll();
        file.close();
        // The test on $- limits the function to interactive shells, "builtin cd" keeps it from
        // calling itself, and && prints the report only when the change of folder succeeded.
        if (file.open(QIODevice::Append))
            file.write("[[ $- == *i* ]] && cd() { builtin cd \"$@\" && printf 'ran-cd:%s\\n' \"$PWD\"; }\n");
    }
    ~ShellRunsReportCd()
    {
        // Truncating removes the appended function before the saved bytes are written.
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(original_);
    }

private:
    QString path_;
    QByteArray original_;
};

class SshTerminalSessionTest : public SshdTestSuite {
protected:
    void SetUp() override
    {
        // The base class has to run first: the login is built from the running server that sshd_
        // points to, which is also why login_ is a pointer filled in here.
        SshdTestSuite::SetUp();
        login_ = std::make_unique<SshdLogin>(*sshd_);
    }

    // A folder in the test user's home.
    QString makeFolder(const QString &name)
    {
        // Returns the absolute path. A folder that already exists is no error for mkpath().
        const QString path = QDir(sshd_->home()).filePath(name);
        QDir().mkpath(path);
        return path;
    }

    std::unique_ptr<SshdLogin> login_;
};

} // namespace

TEST_F(SshTerminalSessionTest, LoginShellUnderAnXtermPtyStartsInAQuotedWorkingDirectory)
{
    // A single quote, double quotes, spaces and a literal $HOME: each would give another folder if
    // the path reached the shell unquoted or wrongly quoted.
    const QString folder = makeFolder(QStringLiteral("it's a \"dir\" $HOME"));
    SshTerminalSession session(login_->login(), QStringLiteral("  ") + folder + QStringLiteral("\t"));
    EXPECT_EQ(session.workingDirectory(), folder) << "the folder is trimmed";
    connectAndWait(session);
    EXPECT_TRUE(session.ownsConnection()) << "without a shared connection the session opens its own";

    // The echoed command still reads [$TERM], so only the output can match. stty prints rows
    // before columns, hence 24 80.
    runLine(session, QStringLiteral("echo \"[$TERM][$(pwd)][$(stty size)]\""), QStringLiteral("m1"));
    EXPECT_TRUE(allText(*session.terminal()).contains(QStringLiteral("[xterm-256color][") + folder + QStringLiteral("][24 80]")))
        << allText(*session.terminal()).toStdString();
    EXPECT_FALSE(allText(*session.terminal()).contains(QStringLiteral("cd -- ")))
        << "the shell starts there: no line is typed while it is still starting (it showed twice)";
}

TEST_F(SshTerminalSessionTest, MissingWorkingDirectoryStillStartsTheShell)
{
    // This folder is never created.
    SshTerminalSession session(login_->login(), QDir(sshd_->home()).filePath(QStringLiteral("gone")));
    connectAndWait(session);
    runLine(session, QStringLiteral("echo \"at=$(pwd)\""), QStringLiteral("m7"));
    // The newline right after the home path matters: without it "at=<home>/gone" would match too.
    EXPECT_TRUE(allText(*session.terminal()).contains(QStringLiteral("at=") + sshd_->home() + u'\n'))
        << allText(*session.terminal()).toStdString();
}

TEST_F(SshTerminalSessionTest, ShellGetsTheApplicationsLocaleAsOpenSshGivesIt)
{
    makeFolder(QStringLiteral("文档"));
    // An empty optional means the variable is not set in the application. Without a usable LANG,
    // and "C" counts as none, the shell is expected to get C.UTF-8; a real value such as C.utf8 is
    // passed on as it is spelled.
    struct Case {
        const char *name;
        std::optional<QByteArray> lang;
        std::optional<QByteArray> time;
        QString shown;
    };
    const Case cases[] = {
        // The device has no locale of its own: without ours, `ls` wrote the folder as
        // ''$'\346\226\207\346\241\243'.
        {"the application has none", std::nullopt, std::nullopt, QStringLiteral("[C.UTF-8][]\n文档\n")},
        {"C is none", QByteArray("C"), std::nullopt, QStringLiteral("[C.UTF-8][]\n文档\n")},
        {"its own LANG and LC_*", QByteArray("C.utf8"), QByteArray("C.UTF-8"), QStringLiteral("[C.utf8][C.UTF-8]\n文档\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment environment;
        // On the machine running the test these could take precedence over LANG and change the
        // outcome, so they are cleared for each case.
        for (const char *name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES"})
            environment.set(name, std::nullopt);
        environment.set("LANG", c.lang);
        environment.set("LC_TIME", c.time);
        // Built after the variables are set, because the shell receives its locale when it is
        // started.
        SshTerminalSession session(login_->login());
        connectAndWait(session);
        // The expected text runs from the echo line straight into the folder name, so ls must
        // print the name unescaped on the very next line.
        runLine(session, QStringLiteral("echo \"[$LANG][$LC_TIME]\"; ls -d 文*"), QStringLiteral("m8"));
        const QString text = allText(*session.terminal());
        EXPECT_TRUE(text.contains(c.shown)) << text.toStdString();
    }
}

TEST_F(SshTerminalSessionTest, ServerRefusingTheLocaleStillStartsTheShell)
{
    // What a server accepts is part of its own setup, so this test starts a second one. It is
    // declared before the login and the session and therefore outlives both.
    SshdFixture::Options options;
    options.acceptLocaleEnvironment = false;
    SshdFixture refusing(options);
    ASSERT_TRUE(refusing.start()) << refusing.error().toStdString();
    SshdLogin login(refusing);
    ScopedEnvironment environment;
    environment.set("LC_TIME", QByteArray("C.UTF-8"));
    SshTerminalSession session(login.login());
    connectAndWait(session);
    runLine(session, QStringLiteral("echo \"time=[$LC_TIME]\""), QStringLiteral("m9"));
    // The empty value shows that the variable was refused, and that any output came at all shows
    // that the shell started regardless.
    EXPECT_TRUE(allText(*session.terminal()).contains(QStringLiteral("time=[]\n"))) << allText(*session.terminal()).toStdString();
}

TEST_F(SshTerminalSessionTest, ResizeOfTheEmulatorReachesThePty)
{
    SshTerminalSession session(login_->login());
    connectAndWait(session);
    // Rows come first, then columns. The session starts at 24 by 80, so "31 97" can only come from
    // this call reaching the remote side.
    session.terminal()->resize(31, 97);
    runLine(session, QStringLiteral("echo \"size=$(stty size)\""), QStringLiteral("m2"));
    EXPECT_TRUE(allText(*session.terminal()).contains(QStringLiteral("size=31 97")))
        << allText(*session.terminal()).toStdString();
}

// The first command typed into a new terminal, and what it printed, stay whole on the
// screen and in the scroll-back, though the view was laid out too small for a moment
// while the shell started (a Loader, a layout or an animation placing it). Told that
// size, the shell wrapped its line editor and the output at two columns, and the pieces
// stayed when the view widened again.
TEST_F(SshTerminalSessionTest, FirstCommandStaysWholeThoughTheViewWasBrieflyTooSmall)
{
    SshTerminalSession session(login_->login());
    TerminalEmulator &terminal = *session.terminal();
    // The window is up before the session connects, so the view's size is already in play while
    // the shell starts.
    terminal_test::TerminalWindow shown(session);
    ASSERT_TRUE(shown.show());
    QQuickWindow &window = shown.window;
    TerminalView *view = shown.view;
    connectAndWait(session);

    // Squeezed as the shell starts, and typed into at once.
    view->setSize(QSizeF(12, window.height()));
    // The typed line says first-$((40+2)) and only the output says first-42, so the two cannot be
    // confused. tee also writes the output to a file, which proves the run without reading the
    // squeezed screen.
    const QString command = QStringLiteral("echo first-$((40+2)) | tee first.log");
    for (const QChar character : command)
        QTest::keyClick(&window, character.toLatin1());
    QTest::keyClick(&window, Qt::Key_Return);
    const QString log = QDir(sshd_->home()).filePath(QStringLiteral("first.log"));
    // The server runs on this machine, so the file can be read directly. Comparing the whole
    // content also waits out a file that exists but has not been written yet.
    ASSERT_TRUE(spinUntil([&] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) && file.readAll() == "first-42\n";
    }, 20000)) << "the shell ran the command";
    // Its output and the prompt after it (squeezed, the pieces never read so).
    spinUntil([&] {
        const QString text = allText(terminal);
        return text.contains(QStringLiteral("\nfirst-42\n")) && text.trimmed().endsWith(u'$');
    }, 5000);
    // The wait above may run out without failing the test; the checks on the widened screen
    // decide.
    view->setSize(window.size());

    // Compares the end of the line because the prompt before "$ " depends on user and host. A
    // command wrapped over two lines does not match.
    const auto hasLine = [](const QString &text, const QString &ending) {
        const QStringList lines = text.split(u'\n');
        return std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.endsWith(ending); });
    };
    // Lines are numbered from the oldest: 0 to historySize() - 1 are scrolled off, and the screen
    // begins at historySize().
    const QString screen = terminal.text(terminal.historySize(), 0, terminal.lineCount() - 1, terminal.columns());
    EXPECT_TRUE(hasLine(screen, QStringLiteral("$ ") + command)) << screen.toStdString();
    EXPECT_TRUE(screen.split(u'\n').contains(QStringLiteral("first-42"))) << screen.toStdString();

    // Scrolled off the screen, the same lines are in the scroll-back.
    runLine(session, QStringLiteral("seq 1 100"), QStringLiteral("m10"));
    // The hundred lines must have pushed something off the screen, since with an empty history the
    // last line asked for below would be -1.
    ASSERT_GT(terminal.historySize(), 0);
    const QString scrollback = terminal.text(0, 0, terminal.historySize() - 1, terminal.columns());
    EXPECT_TRUE(hasLine(scrollback, QStringLiteral("$ ") + command)) << scrollback.toStdString();
    EXPECT_TRUE(scrollback.split(u'\n').contains(QStringLiteral("first-42"))) << scrollback.toStdString();
}

TEST_F(SshTerminalSessionTest, WorkingDirectoryChangesAreTypedOnceAndNewShellsStartThere)
{
    const QString first = makeFolder(QStringLiteral("first"));
    const QString second = makeFolder(QStringLiteral("second dir"));
    // The shell reports each cd it runs at its prompt on a line of its own.
    const ShellRunsReportCd reports(sshd_->home());
    // The newline ends the match at exactly this folder. The echoed cd line does not count,
    // because it lacks the "ran-cd:" prefix.
    const auto cdRuns = [](TerminalEmulator &terminal, const QString &folder) {
        return allText(terminal).count(QStringLiteral("ran-cd:") + folder + u'\n');
    };
    SshTerminalSession session(login_->login(), first);
    connectAndWait(session);
    TerminalEmulator &terminal = *session.terminal();
    runLine(session, QStringLiteral("echo \"start=$(pwd)\""), QStringLiteral("m3"));
    EXPECT_TRUE(allText(terminal).contains(QStringLiteral("start=") + first)) << allText(terminal).toStdString();

    // After trimming this is the folder the shell started in, so nothing may be typed. The next
    // call follows at once and is the only one that should reach the prompt.
    session.setWorkingDirectory(first + QStringLiteral(" "));
    session.setWorkingDirectory(QStringLiteral("  ") + second);
    runLine(session, QStringLiteral("echo \"at=$(pwd)\""), QStringLiteral("m3b"));
    EXPECT_TRUE(allText(terminal).contains(QStringLiteral("at=") + second)) << allText(terminal).toStdString();
    EXPECT_EQ(cdRuns(terminal, second), 1) << allText(terminal).toStdString();
    EXPECT_EQ(cdRuns(terminal, first), 0) << "the same folder (after trimming) is not sent again";
    // The path goes out in single quotes because it contains a space, and "--" ends the options,
    // so a folder name starting with a dash is not read as one.
    EXPECT_EQ(allText(terminal).count(QStringLiteral("cd -- '") + second + u'\''), 1)
        << "typed at the prompt, the line shows once";

    // Ending the shell and retrying: the new shell starts in the folder, and the
    // earlier output stays above it.
    session.terminal()->sendText(QStringLiteral("exit\r"));
    // A shell that the user ends with exit also lands in the Failed stage, with a message of its
    // own instead of the connect failure text.
    ASSERT_TRUE(spinUntil([&] { return session.stage() == SshTerminalStage::Failed; }, 20000));
    EXPECT_EQ(session.errorMessage(), QStringLiteral("会话已结束。"));
    session.startConnect();
    ASSERT_TRUE(spinUntil([&] { return !session.isConnecting(); }));
    EXPECT_EQ(session.stage(), SshTerminalStage::Failed) << "connect() does not revive an ended shell";

    // The new shell takes the folder set last, not the one given to the constructor. The emulator
    // object stays the same, so the reference taken above remains valid.
    session.retry();
    ASSERT_TRUE(waitForSshdLogin([&] { return session.stage() == SshTerminalStage::Connected; }));
    runLine(session, QStringLiteral("echo \"again=$(pwd)\""), QStringLiteral("m4"));
    EXPECT_TRUE(allText(terminal).contains(QStringLiteral("again=") + second)) << allText(terminal).toStdString();
    EXPECT_TRUE(allText(terminal).contains(QStringLiteral("at=") + second)) << "the scroll-back survives the retry";
    EXPECT_EQ(cdRuns(terminal, second), 1) << "the new shell started there: nothing typed";
}

TEST_F(SshTerminalSessionTest, BlankWorkingDirectorySendsNoCdLine)
{
    // Trimmed, this is empty and counts as no folder at all: the shell stays in the home folder
    // where the login puts it.
    SshTerminalSession session(login_->login(), QStringLiteral("   "));
    connectAndWait(session);
    runLine(session, QStringLiteral("echo \"home=$(pwd)\""), QStringLiteral("m5"));
    EXPECT_FALSE(allText(*session.terminal()).contains(QStringLiteral("cd --")));
    EXPECT_TRUE(allText(*session.terminal()).contains(QStringLiteral("home=") + sshd_->home()));
}

TEST_F(SshTerminalSessionTest, UsesALiveSharedConnectionAndNeverClosesIt)
{
    // The block below ends the session completely, by dispose() and then by its destructor, before
    // the shared connection is tried again.
    auto shared = connectTo(*login_->connector(), *sshd_);
    {
        SshTerminalSession session(login_->login(shared));
        connectAndWait(session);
        EXPECT_FALSE(session.ownsConnection());
        session.dispose();
    }
    // Running a command is the proof: it needs the connection to be open still.
    EXPECT_EQ(await(shared->runCommand(QStringLiteral("echo alive"))).stdoutText, QStringLiteral("alive\n"))
        << "the shared connection still works after the session went";
}

TEST_F(SshTerminalSessionTest, FallsBackToItsOwnConnectionWhenTheSharedOneRefuses)
{
    auto shared = connectTo(*login_->connector(), *sshd_);
    // Closed but not null, so the session is offered a connection that can no longer open a shell
    // and must log in by itself.
    await(shared->close());
    SshTerminalSession session(login_->login(shared));
    connectAndWait(session);
    EXPECT_TRUE(session.ownsConnection());
    runLine(session, QStringLiteral("echo own"), QStringLiteral("m6"));
}

TEST_F(SshTerminalSessionTest, EveryConnectFailureShowsTheSameMessage)
{
    // Declared ahead of the table because the last case hands out its address.
    bool foreignClosed = false;
    struct Case {
        const char *name;
        std::function<void(WorkbenchDeviceLogin &)> change;
    };
    const Case cases[] = {
        {"nothing listens", [](WorkbenchDeviceLogin &login) { login.port = SshdFixture::freeLoopbackPort(); }},
        {"wrong password", [](WorkbenchDeviceLogin &login) { login.password += QStringLiteral("-wrong"); }},
        {"connector of another class",
         [&](WorkbenchDeviceLogin &login) { login.connector = std::make_shared<ForeignConnector>(&foreignClosed); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes a fresh copy, so a wrong port or password does not carry over into the
        // next one.
        WorkbenchDeviceLogin login = login_->login();
        c.change(login);
        SshTerminalSession session(login);
        session.startConnect();
        ASSERT_TRUE(waitForSshdLogin([&] { return !session.isConnecting(); }));
        EXPECT_EQ(session.stage(), SshTerminalStage::Failed);
        // The three causes are different, but the text is the same and names only the host.
        EXPECT_EQ(session.errorMessage(),
                  QStringLiteral("无法连接到 127.0.0.1，请确认设备在线并已开启 SSH 服务。"));
    }
    EXPECT_TRUE(foreignClosed) << "a connection of another class is closed at once";
}

TEST_F(SshTerminalSessionTest, DisposeDuringConnectEndsQuietly)
{
    SshTerminalSession session(login_->login());
    int notifications = 0;
    // No event loop runs between this call and dispose(), so the connect is still under way when
    // the session is disposed.
    session.startConnect();
    // Connected only after startConnect(), so a notification sent by the start itself is not
    // counted.
    QObject::connect(&session, &SshTerminalSession::changed, [&] { ++notifications; });
    session.dispose();
    // isConnecting() turns false once the late connect has finished, even on a disposed session.
    // The stage is frozen by then, which is why it still reads Connecting below.
    ASSERT_TRUE(waitForSshdLogin([&] { return !session.isConnecting(); }));
    EXPECT_EQ(notifications, 0) << "nothing changes once disposed";
    EXPECT_EQ(session.stage(), SshTerminalStage::Connecting);
    EXPECT_FALSE(session.ownsConnection()) << "what the late connect opened is closed again";
}
