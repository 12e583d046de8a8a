/*
 * Checks the remote desktop set-up from both ends: the script that runs on the device and the
 * parser that reads its ODRD: lines. Parser, script text and password generator are tested as
 * plain values. ScriptOnStubDevice then feeds the script to a real bash whose PATH holds stub
 * commands and a few linked tools. The stubs append their arguments and input to files in a
 * temporary folder, and the tests compare these files and the script's output with the expected
 * run.
 */
#include "workbench/remote_desktop/remote_desktop_marker_parser.h"
#include "workbench/remote_desktop/remote_desktop_script.h"
#include "workbench/remote_desktop/vnc_password.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The set-up script as text and as run by a real bash against stub device commands,
// the marker parser, and the VNC password.
namespace {

using Stage = RemoteDesktopStage;

// Reduces the events to their stages, so a case can list what it expects in a single line.
std::vector<Stage> stagesOf(const QList<RemoteDesktopProgress> &events)
{
    std::vector<Stage> stages;
    for (const RemoteDesktopProgress &event : events)
        stages.push_back(event.stage);
    return stages;
}

// A connecting line gives no event, and a ready line gives none either but sets sawReady(). In the
// split case the first chunk yields nothing, the second completes "ODRD:installing", and the third
// completes "ODRD:ready".
TEST(RemoteDesktopMarkerParser, TurnsWholeMarkerLinesIntoProgress)
{
    struct Case {
        const char *name;
        QStringList chunks;
        std::vector<Stage> stages;
        bool ready;
    };
    const std::vector<Case> cases = {
        {"already installed", {"ODRD:connecting\nODRD:starting\nODRD:ready\n"}, {Stage::starting}, true},
        {"installs first", {"ODRD:connecting\nODRD:installing\nODRD:starting\n"}, {Stage::installing, Stage::starting}, false},
        {"marker split across chunks", {"ODRD:inst", "alling\nODRD:rea", "dy\n"}, {Stage::installing}, true},
        {"spaces around count", {"  ODRD:starting \t\n   ODRD:ready  \n"}, {Stage::starting}, true},
        {"other letter case does not", {"ODRD:Starting\nodrd:ready\nODRD:READY\n"}, {}, false},
        {"unfinished last line waits", {"ODRD:starting\nODRD:ready"}, {Stage::starting}, false},
        {"diagnostics shown nowhere", {"ODRD:diag\nODRD:ready is not a marker here\nODRD:enddiag\n"}, {}, false},
        {"unknown words ignored", {"ODRD:connecting\nODRD:whatever\nnoise ODRD:ready\n"}, {}, false},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        // The parser keeps unfinished text and the ready flag between calls, so each case needs a
        // new one.
        RemoteDesktopMarkerParser parser;
        QList<RemoteDesktopProgress> events;
        for (const QString &chunk : entry.chunks)
            events += parser.feed(chunk);
        EXPECT_EQ(stagesOf(events), entry.stages);
        EXPECT_EQ(parser.sawReady(), entry.ready);
        for (const RemoteDesktopProgress &event : events)
            EXPECT_EQ(*event.message, event.stage == Stage::installing ? RemoteDesktopMessages::kInstalling
                                                                       : RemoteDesktopMessages::kStarting);
    }
}

// Without a proxy port the text holds no Acquire options at all. With one, the same options appear
// twice, for the update and for the install.
TEST(RemoteDesktopScript, ProxyOptionsOnlyWithAProxyAndNoPasswordInTheText)
{
    RemoteDesktopScript script;
    EXPECT_TRUE(script.aptProxyOptions().isEmpty());
    EXPECT_FALSE(script.text().contains(QStringLiteral("Acquire::")));
    script.proxyPort = 40123;
    EXPECT_EQ(script.aptProxyOptions(),
              QStringLiteral("-o Acquire::http::Proxy=http://127.0.0.1:40123 -o Acquire::https::Proxy=http://127.0.0.1:40123"
                             " -o Acquire::http::Pipeline-Depth=0 -o Acquire::ForceIPv4=true"));
    EXPECT_EQ(script.text().count(script.aptProxyOptions()), 2);
    EXPECT_TRUE(script.text().contains(QStringLiteral("-rfbport 5901")));
    EXPECT_TRUE(script.text().contains(QStringLiteral(" -localhost ")));

    // The space, line break and shell syntax would split or run as code if the password were put
    // into the script as it is.
    const QString password = QStringLiteral("pa ss\nword;$(reboot)");
    const QByteArray input = script.standardInput(password, QStringLiteral("vncSecret"));
    EXPECT_FALSE(input.contains(password.toUtf8()));
    EXPECT_FALSE(input.contains("vncSecret"));
    // Bash reads its script from standard input, so each read command takes the line right after
    // it as data. Base64 keeps the value on that one line, whatever characters it holds. Putting
    // anything between a read and its value would break this.
    EXPECT_TRUE(input.startsWith("IFS= read -r ODRD_SUDO_B64\n" + password.toUtf8().toBase64() +
                                 "\nIFS= read -r ODRD_VNC_B64\n" + QByteArray("vncSecret").toBase64() + "\n"));
}

TEST(VncPassword, EightCharactersOfTheUnambiguousAlphabetFreshEachTime)
{
    const QString alphabet = QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    ASSERT_EQ(alphabet.size(), 56);
    QSet<QString> seen;
    QSet<QChar> used;
    for (int i = 0; i < 400; ++i) {
        const QString password = generateVncPassword();
        ASSERT_EQ(password.size(), 8);
        for (QChar c : password) {
            ASSERT_TRUE(alphabet.contains(c)) << password.toStdString();
            used.insert(c);
        }
        seen.insert(password);
    }
    // With 56 to the power of 8 possible passwords, a repeat among 400 even draws is practically
    // excluded. The 3200 characters drawn give each of the 56 about 57 hits, so a missing one
    // points to a skewed choice.
    EXPECT_EQ(seen.size(), 400);
    EXPECT_EQ(used.size(), 56);
}

// A device played by a folder of stub commands in front of the real ones: sudo
// records the password it reads, apt-get records its arguments and succeeds or fails,
// x11vnc appears once installed and records how it was started.
class ScriptOnStubDevice : public ::testing::Test {
protected:
    // Builds the device's folders, stubs and linked tools. The bin folder holds the stubs, home
    // becomes HOME, and x11 takes the place of the display socket folder.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath(QStringLiteral("bin"));
        QDir(dir_.path()).mkpath(QStringLiteral("home"));
        QDir(dir_.path()).mkpath(QStringLiteral("x11"));
        // Takes the password as one line from standard input and accepts just the form sudo -S -p
        // with an empty prompt, then runs the rest as the current user. Any other form ends with
        // 99, so a changed sudo call in the script shows up as a failure.
        stub(QStringLiteral("sudo"), QStringLiteral("IFS= read -r pw; printf '%s\\n' \"$pw\" >> \"$ODRD_TEST/sudo-passwords\"; "
                                                    "[ \"$1 $2 $3\" = '-S -p ' ] || exit 99; shift 3; exec \"$@\""));
        // The script's pauses take no time here.
        stub(QStringLiteral("sleep"), QStringLiteral("exit 0"));
        // Exit code 1 is what pkill returns when no process matched.
        stub(QStringLiteral("pkill"), QStringLiteral("exit 1"));
        stub(QStringLiteral("find"), QStringLiteral("exit 0"));
        // Runs the command in place, so no detached process outlives the test.
        stub(QStringLiteral("setsid"), QStringLiteral("exec \"$@\""));
        // Prints nothing, so no port ever appears to be listening.
        stub(QStringLiteral("netstat"), QStringLiteral("exit 0"));
        // The few real tools the script needs; nothing else of this machine (its own
        // x11vnc included) is on the device's PATH.
        QDir(dir_.path()).mkpath(QStringLiteral("tools"));
        for (const char *tool : {"bash", "base64", "tail", "head", "grep", "mktemp", "rm", "cp", "cat"}) {
            const QString name = QString::fromLatin1(tool);
            // A tool missing on this machine gives an empty path and fails here, not later in the
            // middle of the script.
            ASSERT_TRUE(QFile::link(QStandardPaths::findExecutable(name), dir_.filePath(QStringLiteral("tools/") + name)));
        }
    }

    // The name is relative to bin and may lead out of it, which aptGet() uses to keep a stub off
    // the PATH.
    void stub(const QString &name, const QString &body)
    {
        QFile file(dir_.filePath(QStringLiteral("bin/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/bash\n" + body + "\n").toUtf8());
        // The file has to be closed before it is run: the text must be on disk, and Linux refuses
        // to execute a file that is still open for writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Must be called before run(), as SetUp() provides no apt-get. On success the stub copies
    // x11vnc into bin, which is how the program appears during the script.
    void aptGet(bool succeeds)
    {
        stub(QStringLiteral("apt-get"),
             QStringLiteral("printf '%s\\n' \"$*\" >> \"$ODRD_TEST/apt-calls\"; echo apt output line; ") +
                 (succeeds ? QStringLiteral("cp \"$ODRD_TEST/x11vnc-installed\" \"$ODRD_TEST/bin/x11vnc\"; exit 0")
                           : QStringLiteral("exit 100")));
        // Each start adds two lines to x11vnc-calls, the arguments and XAUTHORITY. The password
        // file's path is cut out of the arguments: everything up to "-passwdfile " is removed,
        // then everything from the next space on. Exit code 1 makes the script go on to its next
        // attempt.
        stub(QStringLiteral("../x11vnc-installed"),
             QStringLiteral("printf '%s\\n' \"$*\" >> \"$ODRD_TEST/x11vnc-calls\"; "
                            "printf 'XAUTHORITY=%s\\n' \"$XAUTHORITY\" >> \"$ODRD_TEST/x11vnc-calls\"; "
                            "a=\"$*\"; f=\"${a##*-passwdfile }\"; head -n 1 \"${f%% *}\" >> \"$ODRD_TEST/x11vnc-passwords\"; exit 1"));
    }

    struct Run {
        QString stdoutText;
        int exitCode = -1;
    };

    // Runs the script to its end and returns its output and exit code. What the stubs recorded
    // stays in the folder for file() to read.
    Run run(const RemoteDesktopScript &script)
    {
        QProcess bash;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The stubs come first, and the system's own folders are left out completely.
        environment.insert(QStringLiteral("PATH"), dir_.filePath(QStringLiteral("bin")) + QLatin1Char(':') +
                                                        dir_.filePath(QStringLiteral("tools")));
        environment.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("ODRD_TEST"), dir_.path());
        // A value inherited from the desktop running the tests would otherwise show up in the
        // recorded attempts.
        environment.remove(QStringLiteral("XAUTHORITY"));
        bash.setProcessEnvironment(environment);
        // With -s bash takes the script from standard input, and with -e it stops at a command
        // whose failure is not handled.
        bash.start(QStringLiteral("bash"), {QStringLiteral("-se")});
        // The sudo password contains shell syntax on purpose. It has to reach the sudo stub
        // unchanged.
        bash.write(script.standardInput(QStringLiteral("sudo pw; $(x)"), QStringLiteral("vncPw234")));
        // Bash reads until the end of its input, so the channel must be closed before waiting for
        // it to finish.
        bash.closeWriteChannel();
        EXPECT_TRUE(bash.waitForFinished(60000));
        return {QString::fromUtf8(bash.readAllStandardOutput()), bash.exitCode()};
    }

    // A missing file reads as empty text, so a command that never ran compares equal to an empty
    // record.
    QString file(const QString &name)
    {
        QFile f(dir_.filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Port 0 stands for no proxy. The socket directory points to the test's own folder, so
    // displays of this machine are not found.
    RemoteDesktopScript script(int proxyPort)
    {
        RemoteDesktopScript script;
        script.proxyPort = proxyPort;
        script.vncPort = 1; // nothing listens there: every start attempt fails
        script.socketDirectory = dir_.filePath(QStringLiteral("x11"));
        return script;
    }

    QTemporaryDir dir_;
};

// The update fails, so the install is never tried: one apt-get call and one sudo password are
// recorded. The apt output appears between the diagnostic markers.
TEST_F(ScriptOnStubDevice, FailedInstallReportsTheLogBetweenDiagnosticMarkers)
{
    aptGet(false);
    const Run result = run(script(0));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stdoutText,
              QStringLiteral("ODRD:connecting\nODRD:installing\nODRD:diag\napt output line\nODRD:enddiag\n"));
    EXPECT_EQ(file(QStringLiteral("apt-calls")), QStringLiteral("update -y\n"));
    EXPECT_EQ(file(QStringLiteral("sudo-passwords")), QStringLiteral("sudo pw; $(x)\n"));
}

// Both apt-get calls succeed but no x11vnc start does, so the script works through its whole list
// of attempts before it gives up with exit code 1.
TEST_F(ScriptOnStubDevice, InstallsThroughTheProxyThenTriesEveryDisplayAndCookieAsUserThenRoot)
{
    aptGet(true);
    // Empty files are enough to be found as displays. X7 and X1001 become :7 and :1001, with :1001
    // tried first.
    QFile(dir_.filePath(QStringLiteral("x11/X7"))).open(QIODevice::WriteOnly);
    QFile(dir_.filePath(QStringLiteral("x11/X1001"))).open(QIODevice::WriteOnly);
    QDir(dir_.path()).mkpath(QStringLiteral("home/.nx/C-1"));
    QFile(dir_.filePath(QStringLiteral("home/.nx/C-1/authority"))).open(QIODevice::WriteOnly);

    const Run result = run(script(40999));
    EXPECT_EQ(result.exitCode, 1);
    const QString home = dir_.filePath(QStringLiteral("home"));
    // The .Xauthority file is never created here, yet it is expected among the cookies tried.
    // __GUESS__ is the entry that reaches x11vnc as "-auth guess".
    const QString cookies = home + QStringLiteral("/.Xauthority ") + home + QStringLiteral("/.nx/C-1/authority __GUESS__");
    EXPECT_TRUE(result.stdoutText.startsWith(QStringLiteral("ODRD:connecting\nODRD:installing\nODRD:starting\nODRD:diag\n")))
        << result.stdoutText.toStdString();
    EXPECT_TRUE(result.stdoutText.endsWith(QStringLiteral("[displays: :1001 :7]\n[auth tried: ") + cookies +
                                           QStringLiteral("]\nODRD:enddiag\n")))
        << result.stdoutText.toStdString();

    const QString proxy = QStringLiteral("-o Acquire::http::Proxy=http://127.0.0.1:40999 -o Acquire::https::Proxy="
                                         "http://127.0.0.1:40999 -o Acquire::http::Pipeline-Depth=0 -o Acquire::ForceIPv4=true");
    EXPECT_EQ(file(QStringLiteral("apt-calls")),
              proxy + QStringLiteral(" update -y\n") + proxy + QStringLiteral(" install -y x11vnc net-tools\n"));

    // 2 modes x 2 displays x 3 cookies, user first, each cookie within a display.
    const QStringList calls = file(QStringLiteral("x11vnc-calls")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(calls.size(), 24);
    EXPECT_TRUE(calls.at(0).startsWith(QStringLiteral("-display :1001 -auth ") + home + QStringLiteral("/.Xauthority -rfbport 1 -passwdfile ")));
    EXPECT_TRUE(calls.at(0).endsWith(QStringLiteral(" -localhost -forever -shared -bg")));
    EXPECT_EQ(calls.at(1), QStringLiteral("XAUTHORITY=") + home + QStringLiteral("/.Xauthority"));
    EXPECT_TRUE(calls.at(4).startsWith(QStringLiteral("-display :1001 -auth guess ")));
    EXPECT_TRUE(calls.at(6).startsWith(QStringLiteral("-display :7 -auth ")));
    // Root attempts run through sudo, which leaves XAUTHORITY unset here.
    EXPECT_EQ(calls.at(13), QStringLiteral("XAUTHORITY="));
    // Every attempt read the VNC password from its file, which is gone afterwards.
    EXPECT_EQ(file(QStringLiteral("x11vnc-passwords")), QStringLiteral("vncPw234\n").repeated(12));
    // Takes the word after "-passwdfile " from the first attempt to learn the path that the script
    // chose.
    const QString passwordFile = calls.at(0).section(QStringLiteral("-passwdfile "), 1).section(QLatin1Char(' '), 0, 0);
    EXPECT_FALSE(QFile::exists(passwordFile)) << passwordFile.toStdString();
}

} // namespace
