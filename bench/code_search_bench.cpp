// A project search of the code workspace over a 20,000-file tree (its name and content
// commands, and the hits built from their output) against OpenSSH's ssh client running
// the same two command lines over an already open master connection, on the same
// private loopback sshd. Median of 7 runs each. Needs root (the sshd fixture creates a
// throwaway user).

#include "bench_median.h"
#include "code/code_workspace_session.h"
#include "common/shell_quote.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "sftp_bench_support.h"
#include "support/sshd_workbench_login.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// Creates a tree of small Python files in the fixture user's home, then opens two ways into the
// same sshd: an ssh master connection and a workspace session. Each run times one search through
// the session and one ssh process running the equivalent shell commands. Both connections are set
// up before the first clock starts, so login cost stays out of the figures. The medians are
// printed in milliseconds, followed by the workspace's median divided by ssh's.
constexpr int kFiles = 20000;
constexpr int kRuns = 7;

// The master start, the timed runs and the final exit request all use these options, because the
// -S path is what ties them to one control socket. If no master answers there, ssh falls back to
// logging in afresh, which would add a handshake to the peer's time.
QStringList sshOptions(const SshdFixture &sshd, const QString &socket)
{
    return {QStringLiteral("-p"), QString::number(sshd.port()), QStringLiteral("-S"), socket, QStringLiteral("-o"),
            QStringLiteral("StrictHostKeyChecking=no"), QStringLiteral("-o"),
            QStringLiteral("UserKnownHostsFile=/dev/null"), QStringLiteral("-o"),
            QStringLiteral("PreferredAuthentications=password"), QStringLiteral("-o"), QStringLiteral("LogLevel=ERROR")};
}

// Times a whole client process in seconds, from spawn to exit. No local shell is involved: the
// command is a single argument, and the remote shell interprets its quotes and pipes.
double sshRun(const SshdFixture &sshd, const QString &socket, const QString &command)
{
    QProcess ssh;
    ssh.setProgram(QStringLiteral("ssh"));
    ssh.setArguments(sshOptions(sshd, socket) << sshd.user() + QStringLiteral("@127.0.0.1") << command);
    QElapsedTimer clock;
    clock.start();
    ssh.start();
    ssh.waitForFinished(600000);
    ssh.readAllStandardOutput();
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SshdFixture sshd;
    if (!sshd.start()) {
        std::fprintf(stderr, "sshd fixture: %s\n", qPrintable(sshd.error()));
        return 1;
    }
    QTemporaryDir work;
    const QString root = sshd.home() + QStringLiteral("/project");
    // Integer division puts 50 files in each of 400 folders. File 1234 goes to pkg1 (1234 / 1000)
    // and mod4 (24 % 20).
    for (int i = 0; i < kFiles; ++i) {
        const QString folder = root + QStringLiteral("/pkg%1/mod%2").arg(i / 1000).arg((i / 50) % 20);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/file%1.py").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write("import os\n\ndef handler(event):\n    return event\n");
        // Gives 20000 / 400 = 50 files with the search word. No file name contains it, so the hits
        // come from file content alone.
        if (i % 400 == 0)
            file.write("# TODO: widget cleanup\n");
    }
    QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), sshd.user(), root});

    const QString askpass = work.filePath(QStringLiteral("askpass.sh"));
    writeAskpass(askpass);
    // Child processes inherit these variables, so they must be set before the first ssh starts.
    // The "force" value makes ssh ask the helper program even when a terminal is present.
    qputenv("BENCH_PASSWORD", sshd.password().toUtf8());
    qputenv("SSH_ASKPASS", askpass.toUtf8());
    qputenv("SSH_ASKPASS_REQUIRE", "force");
    qputenv("DISPLAY", ":0");
    const QString socket = work.filePath(QStringLiteral("master.sock"));
    // With -f the client goes to the background only after it has authenticated, so this call
    // returns with the master ready for the timed runs.
    QProcess::execute(QStringLiteral("ssh"), sshOptions(sshd, socket) << QStringLiteral("-M") << QStringLiteral("-f")
                                                                      << QStringLiteral("-N")
                                                                      << sshd.user() + QStringLiteral("@127.0.0.1"));

    CodeWorkspaceSession::Options options;
    options.storePath = work.filePath(QStringLiteral("prefs.json"));
    CodeWorkspaceSession session(sshdWorkbenchLogin(sshd, work.filePath(QStringLiteral("known_hosts.json"))),
                                 QStringLiteral("bench"), options);
    QCoro::waitFor(session.start());
    QCoro::waitFor(session.openRoot(root));

    const QString query = QStringLiteral("widget");
    // Has to stay equivalent to what the workspace sends, or the two sides do different work. The
    // 50 expected lines are below the limit of 160, so head does not cut the grep short.
    const QString commands =
        QStringLiteral("find ") + shellQuote(root) +
        QStringLiteral(" -type f ! -path '*/.git/*' ! -path '*/node_modules/*' ! -path '*/.dart_tool/*' -iname ") +
        shellQuote(QStringLiteral("*widget*")) + QStringLiteral(" -print0 | head -z -n 80; grep -rnIFZ ") +
        QStringLiteral("--exclude-dir=.git --exclude-dir=node_modules --exclude-dir=.dart_tool --exclude-dir=build -- ") +
        shellQuote(query) + u' ' + shellQuote(root) + QStringLiteral(" 2>/dev/null | head -n 160");

    std::vector<double> ours;
    std::vector<double> theirs;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(session.search(query));
        ours.push_back(clock.nsecsElapsed() / 1e9);
        // A search that returns anything but 50 hits did different work, so its time is discarded
        // and the benchmark fails.
        if (session.searchResults().size() != kFiles / 400) {
            std::fprintf(stderr, "unexpected hits: %lld\n", qlonglong(session.searchResults().size()));
            return 1;
        }
        // Alternating the two sides lets a change in machine load or file cache affect both.
        theirs.push_back(sshRun(sshd, socket, commands));
    }
    session.dispose();
    // The backgrounded master would outlive this program. It is told to exit while the temporary
    // folder holding its socket still exists.
    QProcess::execute(QStringLiteral("ssh"), sshOptions(sshd, socket) << QStringLiteral("-O") << QStringLiteral("exit")
                                                                      << sshd.user() + QStringLiteral("@127.0.0.1"));
    const double ourMedian = median(ours);
    const double theirMedian = median(theirs);
    std::printf("search of %d files: workspace %.1f ms, ssh with the same commands %.1f ms (medians of %d)\n", kFiles,
                ourMedian * 1e3, theirMedian * 1e3, kRuns);
    std::printf("code workspace search vs ssh grep: %.2f (bar 1.20)\n", ourMedian / theirMedian);
    return 0;
}
