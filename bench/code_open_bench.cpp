// Opening a 4 MiB text file in the code workspace, from nothing (connect, list the
// root, read and decode the file), against OpenSSH's sftp client fetching the same file
// from the same private loopback sshd (connect, log in, get). Median of 7 runs each.
// Needs root (the sshd fixture creates a throwaway user).

#include "bench_median.h"
#include "code/code_workspace_session.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "sftp_bench_support.h"
#include "support/sshd_workbench_login.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// In bytes, 4,194,304. It is also compared with the document's length in characters, which works
// because the generated text is pure ASCII, one character per byte.
constexpr qint64 kFileSize = 4LL * 1024 * 1024;
constexpr int kRuns = 7;

// Returns seconds. The clock starts before the session is constructed and stops once the file is
// open, so the checks and dispose() are not timed. A new session per call makes every run pay for
// its own connection.
double openOnce(const WorkbenchDeviceLogin &login, const QString &storePath, const QString &file)
{
    CodeWorkspaceSession::Options options;
    options.storePath = storePath;
    QElapsedTimer clock;
    clock.start();
    CodeWorkspaceSession session(login, QStringLiteral("bench"), options);
    QCoro::waitFor(session.start());
    QCoro::waitFor(session.openFile(file));
    const double seconds = clock.nsecsElapsed() / 1e9;
    const auto document = session.activeDocument();
    // A failed or partial open could look fast, so the run ends the program unless the whole file
    // arrived.
    if (session.stage() != CodeWorkspaceStage::ready || !document || document->content.size() != kFileSize) {
        std::fprintf(stderr, "the workspace did not open the file: %s\n",
                     qPrintable(session.errorMessage().value_or(QStringLiteral("?"))));
        std::exit(1);
    }
    session.dispose();
    return seconds;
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
    const QString file = sshd.home() + QStringLiteral("/bench.txt");
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        QByteArray line = "int value = 42; // a line of source text, sixty-four bytes ....\n";
        // The line is 64 bytes long, so 65,536 writes fill the file exactly. The min would cut the
        // last line short if its length did not divide the size.
        for (qint64 written = 0; written < kFileSize; written += line.size())
            out.write(line.constData(), std::min<qint64>(line.size(), kFileSize - written));
        out.close();
        sshd.giveToUser(file);
    }
    const QString askpass = work.filePath(QStringLiteral("askpass.sh"));
    writeAskpass(askpass);
    // Set before the first transfer, because a child process receives its environment when it
    // starts.
    qputenv("BENCH_PASSWORD", sshd.password().toUtf8());

    const WorkbenchDeviceLogin login = sshdWorkbenchLogin(sshd, work.filePath(QStringLiteral("known_hosts.json")));
    const QString storePath = work.filePath(QStringLiteral("prefs.json"));

    std::vector<double> ours;
    std::vector<double> theirs;
    const QString local = work.filePath(QStringLiteral("got.txt"));
    // The two sides take turns, so a change in the machine's load falls on both.
    for (int run = 0; run < kRuns; ++run) {
        ours.push_back(openOnce(login, storePath, file));
        // Removes the previous copy so that each get creates its target afresh. On the first run
        // there is nothing to remove, and the result is ignored.
        QFile::remove(local);
        theirs.push_back(opensshTransfer(sshd, askpass, QStringLiteral("get ") + file + u' ' + local));
    }
    const double ourMedian = median(ours);
    const double theirMedian = median(theirs);
    std::printf("open 4 MiB text: workspace %.1f ms, OpenSSH sftp get %.1f ms (medians of %d)\n", ourMedian * 1e3,
                theirMedian * 1e3, kRuns);
    // Below 1 the workspace is faster: 300 ms against 200 ms would give 1.50, just at the bar. The
    // bar is only printed and does not affect the exit code.
    std::printf("code workspace open vs sftp get: %.2f (bar 1.50)\n", ourMedian / theirMedian);
    return 0;
}
