// The file transfer queue against OpenSSH's sftp client: a 1 GiB upload and a 1 GiB
// download through FileTransferSession (queue, progress, safe replace on both sides),
// each timed against `sftp put` / `sftp get` of the same file on the same private
// loopback sshd in the same run, with the resident-memory growth of our transfers.
// Needs root (the sshd fixture creates a throwaway user).

#include "sftp_bench_support.h"
#include "workbench/file_transfer/file_transfer_session.h"

#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_known_hosts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

constexpr qint64 kFileSize = 1024LL * 1024 * 1024;

// Polls without blocking: processEvents() returns as soon as no events are left, at the latest
// after about 5 ms, so a change of state is noticed quickly at the cost of a busy core.
template<typename Predicate>
bool spinUntil(Predicate predicate, qint64 limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!predicate() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked once more, so a condition that came true in the last slice counts even if the limit
    // has passed by then.
    return predicate();
}

// Queues one file of the given pane and gives the seconds until the queue is idle;
// negative when the task did not end done.
double throughQueue(FileTransferSession &session, const QString &name, TransferDirection::Value direction,
                    LoopProbe &probe)
{
    // The probe starts before the clock and stops after the seconds are taken, which keeps its own
    // start and stop out of the measured time.
    probe.start();
    QElapsedTimer clock;
    clock.start();
    if (direction == TransferDirection::Upload) {
        session.toggleLocal(name);
        session.sendToRemote();
    } else {
        session.toggleRemote(name);
        session.sendToLocal();
    }
    // Relies on isPumping() being true once the send call has returned, otherwise the wait would
    // end at once. The limit is 30 minutes; its result is not used, because the task's status
    // decides below.
    spinUntil([&] { return !session.isPumping(); }, 1800000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    probe.stop();
    const auto tasks = session.tasks();
    // The upload and the download share one session, so the task just queued is looked for at the
    // end of the list. An empty list also gives -1.
    return !tasks.isEmpty() && tasks.last().status == TransferStatus::Done ? seconds : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Sends QStandardPaths lookups to test locations, away from the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    SftpBenchRig rig;
    // A value here is the exit status to stop with; an empty result means the rig is ready.
    if (auto status = rig.prepare("bench_file_transfer", kFileSize, QStringLiteral("remote-source.bin")))
        return *status;
    // These are references into the rig, which is declared before the session and therefore
    // outlives it.
    SshdFixture &sshd = rig.sshd;
    QTemporaryDir &work = rig.work;
    const QString &localSource = rig.localSource;
    const QString &remoteSource = rig.remoteSource;
    const QString downloads = work.filePath(QStringLiteral("down"));
    QDir().mkpath(downloads);

    WorkbenchDeviceLogin login;
    login.host = sshd.host();
    login.port = sshd.port();
    login.username = sshd.user();
    login.password = sshd.password();
    login.connector = std::make_shared<ClientSshConnector>(
        std::make_shared<SshKnownHosts>(work.filePath(QStringLiteral("known_hosts.json"))));
    FileTransferSession session(login);
    session.setLocalFolder(work.path());
    session.start();
    // Both panes must settle before a file is picked by name. A timeout is not checked here, as
    // the stage test below catches a connection that is not ready.
    spinUntil([&] { return !session.isConnecting() && !session.localLoading(); }, 60000);
    if (session.remoteStage() != RemoteStage::Ready) {
        std::fprintf(stderr, "bench_file_transfer: %s\n", qPrintable(session.remoteError()));
        return 1;
    }

    // Warm the page cache for both sides before measuring.
    rig.openssh(QStringLiteral("get %1 %2").arg(remoteSource, work.filePath(QStringLiteral("warm.bin"))));
    QFile::remove(work.filePath(QStringLiteral("warm.bin")));

    LoopProbe probe;
    const double ourPut = throughQueue(session, QStringLiteral("source.bin"), TransferDirection::Upload, probe);
    // Read before the download, which starts the same probe again.
    const qint64 uploadGrowth = probe.rssGrowth();
    const double uploadStall = probe.longestStallMs();
    // Compared outside the timed part, and skipped when the transfer failed.
    const bool uploadOk = ourPut > 0 && sameFile(localSource, sshd.home() + QStringLiteral("/source.bin"));

    // The download gets a folder of its own, and both panes are idle again before the next file is
    // chosen.
    session.setLocalFolder(downloads);
    spinUntil([&] { return !session.localLoading(); }, 60000);
    session.refreshRemote();
    spinUntil([&] { return !session.remoteBusy(); }, 60000);
    const double ourGet = throughQueue(session, QStringLiteral("remote-source.bin"), TransferDirection::Download, probe);
    const qint64 downloadGrowth = probe.rssGrowth();
    const double downloadStall = probe.longestStallMs();
    const bool downloadOk = ourGet > 0 && sameFile(localSource, downloads + QStringLiteral("/remote-source.bin"));
    session.dispose();

    const double theirPut = rig.openssh(
        QStringLiteral("put %1 %2").arg(localSource, sshd.home() + QStringLiteral("/theirs-up.bin")));
    const double theirGet = rig.openssh(
        QStringLiteral("get %1 %2").arg(remoteSource, work.filePath(QStringLiteral("theirs.bin"))));

    const double mib = kFileSize / (1024.0 * 1024.0);
    std::printf("upload: queue %.1f MiB/s, OpenSSH sftp %.1f MiB/s, memory growth %.1f MiB, longest event-loop "
                "stall %.1f ms, content %s\n",
                ourPut > 0 ? mib / ourPut : 0.0, mib / theirPut, uploadGrowth / 1048576.0, uploadStall,
                uploadOk ? "same" : "DIFFERENT");
    std::printf("download: queue %.1f MiB/s, OpenSSH sftp %.1f MiB/s, memory growth %.1f MiB, longest event-loop "
                "stall %.1f ms, content %s\n",
                ourGet > 0 ? mib / ourGet : 0.0, mib / theirGet, downloadGrowth / 1048576.0, downloadStall,
                downloadOk ? "same" : "DIFFERENT");
    // Their time over ours, so higher is better for the queue: 9 s against our 10 s gives 0.90,
    // just on the bar. A failed transfer gives 0 and misses it.
    const double uploadRatio = ourPut > 0 ? theirPut / ourPut : 0.0;
    const double downloadRatio = ourGet > 0 ? theirGet / ourGet : 0.0;
    const qint64 memoryBar = 64LL * 1048576;
    // The event-loop stalls are printed but take no part in this verdict.
    const bool met = uploadRatio >= 0.9 && downloadRatio >= 0.9 && uploadGrowth < memoryBar &&
                     downloadGrowth < memoryBar && uploadOk && downloadOk;
    std::printf("file transfer queue vs OpenSSH sftp (1 GiB): upload %.2f, download %.2f (bars: each ratio >= 0.90, "
                "memory growth < 64 MiB, same content; all %s)\n",
                uploadRatio, downloadRatio, met ? "met" : "NOT met");
    // Missed bars also end with 0, so the verdict has to be read from the last printed line.
    return 0;
}
