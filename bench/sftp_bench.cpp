// SFTP throughput of SftpConnection against OpenSSH's own sftp client, both moving the
// same 256 MiB file through the same private loopback sshd in the same run. Also the
// resident-memory growth during our transfers and the longest stall of the event loop.
// Needs root (the sshd fixture creates a throwaway user).

#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_connection.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "sftp_bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// Downloads and uploads one random file with each client in turn, ours first, and checks the
// content of our copies byte by byte. The rig supplies the server, the work folder and the source
// on both sides. The transfer coroutines return elapsed seconds, and run() waits for them while
// the event loop turns, which is what lets LoopProbe's timer tick during a transfer. Once the rig
// is ready the exit status is 0, whether or not the bars are met.
constexpr qint64 kFileSize = 256LL * 1024 * 1024;
// Upload piece size: the 256 MiB file goes out in 1024 reads, so it is never loaded whole.
constexpr qint64 kReadChunk = 256 * 1024;

// Lets main call coroutines as if they were blocking functions. waitFor spins a nested event loop
// until the task finishes, so timers and sockets keep working.
template<typename T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// The paths are taken by value because the coroutine frame must own them across suspensions. sftp
// is only borrowed, so the caller keeps it alive until the task ends.
QCoro::Task<double> ourDownload(SftpConnection *sftp, QString remote, QString local)
{
    QFile out(local);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QElapsedTimer clock;
    clock.start();
    auto stream = sftp->downloadStream(remote, kFileSize + 1);
    for (;;) {
        auto next = stream->next();
        auto chunk = co_await next;
        if (!chunk)
            break;
        out.write(*chunk);
    }
    // Closing flushes QFile's buffer, so those last writes are still inside the measured time.
    out.close();
    co_return clock.nsecsElapsed() / 1e9;
}

// An empty optional signals the end of the file. There is no co_await here, so the disk read runs
// on the calling thread and any delay shows in the event-loop stall.
QCoro::Task<std::optional<QByteArray>> readChunk(QFile *file)
{
    if (file->atEnd())
        co_return std::nullopt;
    co_return file->read(kReadChunk);
}

QCoro::Task<double> ourUpload(SftpConnection *sftp, QString local, QString remote)
{
    QFile in(local);
    in.open(QIODevice::ReadOnly);
    QElapsedTimer clock;
    clock.start();
    // The lambda borrows the file by reference. It lives in this coroutine's frame, which stays
    // until the awaited upload has finished.
    auto upload = sftp->uploadStream(remote, kFileSize, [&in] { return readChunk(&in); });
    co_await upload;
    co_return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Points QStandardPaths at test locations, away from the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    SftpBenchRig rig;
    // Tests whether a status is present, not its value: a run skipped for lack of root holds 0 and
    // still ends here.
    if (auto status = rig.prepare("bench_sftp", kFileSize, QStringLiteral("source.bin")))
        return *status;
    SshdFixture &sshd = rig.sshd;
    QTemporaryDir &work = rig.work;
    const QString &localSource = rig.localSource;
    const QString &remoteSource = rig.remoteSource;

    ClientSshConnector connector(std::make_shared<SshKnownHosts>(work.filePath(QStringLiteral("known_hosts.json"))));
    SshConnectionProfile profile;
    profile.host = sshd.host();
    profile.port = sshd.port();
    profile.username = sshd.user();
    profile.password = sshd.password();
    auto connection = run(connector.connect(profile));
    auto sftp = run(connection->openSftp());

    // Warm the page cache for both sides before measuring.
    rig.openssh(QStringLiteral("get %1 %2").arg(remoteSource, work.filePath(QStringLiteral("warm.bin"))));

    LoopProbe probe;
    // start() takes the memory baseline, so what connecting and the warm-up used is not counted as
    // growth.
    probe.start();
    const double ourGet = run(ourDownload(sftp.get(), remoteSource, work.filePath(QStringLiteral("ours.bin"))));
    probe.stop();
    // Both figures must be read before the next start(), which resets the probe for the upload.
    const double downloadStall = probe.longestStallMs();
    const qint64 downloadGrowth = probe.rssGrowth();
    const bool downloadOk = sameFile(localSource, work.filePath(QStringLiteral("ours.bin")));

    probe.start();
    const double ourPut = run(ourUpload(sftp.get(), localSource, sshd.home() + QStringLiteral("/ours-up.bin")));
    probe.stop();
    const double uploadStall = probe.longestStallMs();
    const qint64 uploadGrowth = probe.rssGrowth();
    const bool uploadOk = sameFile(localSource, sshd.home() + QStringLiteral("/ours-up.bin"));

    const double theirGet = rig.openssh(
        QStringLiteral("get %1 %2").arg(remoteSource, work.filePath(QStringLiteral("theirs.bin"))));
    const double theirPut = rig.openssh(
        QStringLiteral("put %1 %2").arg(localSource, sshd.home() + QStringLiteral("/theirs-up.bin")));

    // The SFTP session is closed before the connection it was opened on.
    sftp->close();
    run(connection->close());

    const double mib = kFileSize / (1024.0 * 1024.0);
    std::printf("download: SftpConnection %.1f MiB/s, OpenSSH sftp %.1f MiB/s, memory growth %.1f MiB, longest "
                "event-loop stall %.1f ms, content %s\n",
                mib / ourGet, mib / theirGet, downloadGrowth / 1048576.0, downloadStall, downloadOk ? "same" : "DIFFERENT");
    std::printf("upload: SftpConnection %.1f MiB/s, OpenSSH sftp %.1f MiB/s, memory growth %.1f MiB, longest "
                "event-loop stall %.1f ms, content %s\n",
                mib / ourPut, mib / theirPut, uploadGrowth / 1048576.0, uploadStall, uploadOk ? "same" : "DIFFERENT");
    // Both sides move the same number of bytes, so the inverse ratio of times is the throughput
    // ratio: 2.0 s for theirs against 2.5 s for ours gives 0.80, below the bar of 0.90.
    const double downloadRatio = theirGet / ourGet;
    const double uploadRatio = theirPut / ourPut;
    // Every condition has to hold in both directions, including identical content, so a fast but
    // corrupted transfer does not count as met.
    const bool met = downloadRatio >= 0.9 && uploadRatio >= 0.9 && downloadGrowth < 32LL * 1048576 &&
                     uploadGrowth < 32LL * 1048576 && downloadStall < 20 && uploadStall < 20 && downloadOk && uploadOk;
    std::printf("sftp throughput vs OpenSSH sftp: download %.2f, upload %.2f (bar 0.90; memory < 32 MiB, stall < 20 ms: "
                "%s)\n",
                downloadRatio, uploadRatio, met ? "met" : "NOT met");
    return 0;
}
