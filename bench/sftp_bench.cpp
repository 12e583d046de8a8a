// SFTP throughput of SftpConnection against OpenSSH's own sftp client, both moving the
// same 256 MiB file through the same private loopback sshd in the same run. Also the
// resident-memory growth during our transfers and the longest stall of the event loop.
// Needs root (the sshd fixture creates a throwaway user).

#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_connection.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "resident_memory.h"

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

constexpr qint64 kFileSize = 256LL * 1024 * 1024;
constexpr qint64 kReadChunk = 256 * 1024;

// Measures the event loop's longest stall and the peak resident memory while it runs.
class LoopProbe {
public:
    LoopProbe()
    {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ > 0)
                longestGapNs_ = std::max(longestGapNs_, now - last_);
            last_ = now;
            if (++ticks_ % 25 == 0)
                peakRss_ = std::max(peakRss_, residentBytes());
        });
    }
    void start()
    {
        baseRss_ = residentBytes();
        peakRss_ = baseRss_;
        longestGapNs_ = 0;
        last_ = 0;
        clock_.start();
        timer_.start();
    }
    void stop()
    {
        timer_.stop();
        peakRss_ = std::max(peakRss_, residentBytes());
    }
    double longestStallMs() const { return std::max<double>(0, longestGapNs_ / 1e6 - 2.0); }
    qint64 rssGrowth() const { return peakRss_ - baseRss_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longestGapNs_ = 0;
    qint64 baseRss_ = 0;
    qint64 peakRss_ = 0;
    int ticks_ = 0;
};

template<typename T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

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
    out.close();
    co_return clock.nsecsElapsed() / 1e9;
}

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
    auto upload = sftp->uploadStream(remote, kFileSize, [&in] { return readChunk(&in); });
    co_await upload;
    co_return clock.nsecsElapsed() / 1e9;
}

// Runs OpenSSH's sftp client with one command; gives the seconds it took.
double opensshTransfer(const SshdFixture &sshd, const QString &askpass, const QString &command)
{
    QProcess sftp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SSH_ASKPASS"), askpass);
    env.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("force"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    sftp.setProcessEnvironment(env);
    sftp.setProgram(QStringLiteral("sftp"));
    sftp.setArguments({QStringLiteral("-q"), QStringLiteral("-P"), QString::number(sshd.port()), QStringLiteral("-o"),
                       QStringLiteral("StrictHostKeyChecking=no"), QStringLiteral("-o"),
                       QStringLiteral("UserKnownHostsFile=/dev/null"), QStringLiteral("-o"),
                       QStringLiteral("PreferredAuthentications=password"), QStringLiteral("-o"),
                       QStringLiteral("LogLevel=ERROR"), sshd.user() + QStringLiteral("@127.0.0.1")});
    QElapsedTimer clock;
    clock.start();
    sftp.start();
    sftp.write((command + QStringLiteral("\nbye\n")).toUtf8());
    sftp.closeWriteChannel();
    sftp.waitForFinished(600000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (sftp.exitCode() != 0)
        std::fprintf(stderr, "sftp client failed: %s\n", sftp.readAllStandardError().constData());
    return seconds;
}

bool sameFile(const QString &a, const QString &b)
{
    QProcess cmp;
    cmp.start(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b});
    cmp.waitForFinished(120000);
    return cmp.exitStatus() == QProcess::NormalExit && cmp.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (::geteuid() != 0) {
        std::printf("bench_sftp: needs root for its private sshd user; skipped\n");
        return 0;
    }
    SshdFixture sshd;
    if (!sshd.start()) {
        std::fprintf(stderr, "bench_sftp: %s\n", qPrintable(sshd.error()));
        return 1;
    }
    QTemporaryDir work;
    const QString askpass = work.filePath(QStringLiteral("askpass.sh"));
    {
        QFile script(askpass);
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\n' \"$BENCH_PASSWORD\"\n");
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("BENCH_PASSWORD", sshd.password().toUtf8());

    // The source file, on the local side and (a copy) in the remote user's home.
    const QString localSource = work.filePath(QStringLiteral("source.bin"));
    {
        QFile file(localSource);
        file.open(QIODevice::WriteOnly);
        QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
        for (qint64 written = 0; written < kFileSize; written += block.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
            file.write(block);
        }
    }
    const QString remoteSource = sshd.home() + QStringLiteral("/source.bin");
    QFile::copy(localSource, remoteSource);
    QFileInfo home(sshd.home());
    [[maybe_unused]] int owned = ::chown(QFile::encodeName(remoteSource).constData(), home.ownerId(), home.groupId());

    ClientSshConnector connector(std::make_shared<SshKnownHosts>(work.filePath(QStringLiteral("known_hosts.json"))));
    SshConnectionProfile profile;
    profile.host = sshd.host();
    profile.port = sshd.port();
    profile.username = sshd.user();
    profile.password = sshd.password();
    auto connection = run(connector.connect(profile));
    auto sftp = run(connection->openSftp());

    // Warm the page cache for both sides before measuring.
    opensshTransfer(sshd, askpass, QStringLiteral("get %1 %2").arg(remoteSource, work.filePath(QStringLiteral("warm.bin"))));

    LoopProbe probe;
    probe.start();
    const double ourGet = run(ourDownload(sftp.get(), remoteSource, work.filePath(QStringLiteral("ours.bin"))));
    probe.stop();
    const double downloadStall = probe.longestStallMs();
    const qint64 downloadGrowth = probe.rssGrowth();
    const bool downloadOk = sameFile(localSource, work.filePath(QStringLiteral("ours.bin")));

    probe.start();
    const double ourPut = run(ourUpload(sftp.get(), localSource, sshd.home() + QStringLiteral("/ours-up.bin")));
    probe.stop();
    const double uploadStall = probe.longestStallMs();
    const qint64 uploadGrowth = probe.rssGrowth();
    const bool uploadOk = sameFile(localSource, sshd.home() + QStringLiteral("/ours-up.bin"));

    const double theirGet = opensshTransfer(
        sshd, askpass, QStringLiteral("get %1 %2").arg(remoteSource, work.filePath(QStringLiteral("theirs.bin"))));
    const double theirPut = opensshTransfer(
        sshd, askpass, QStringLiteral("put %1 %2").arg(localSource, sshd.home() + QStringLiteral("/theirs-up.bin")));

    sftp->close();
    run(connection->close());

    const double mib = kFileSize / (1024.0 * 1024.0);
    std::printf("download: SftpConnection %.1f MiB/s, OpenSSH sftp %.1f MiB/s, memory growth %.1f MiB, longest "
                "event-loop stall %.1f ms, content %s\n",
                mib / ourGet, mib / theirGet, downloadGrowth / 1048576.0, downloadStall, downloadOk ? "same" : "DIFFERENT");
    std::printf("upload: SftpConnection %.1f MiB/s, OpenSSH sftp %.1f MiB/s, memory growth %.1f MiB, longest "
                "event-loop stall %.1f ms, content %s\n",
                mib / ourPut, mib / theirPut, uploadGrowth / 1048576.0, uploadStall, uploadOk ? "same" : "DIFFERENT");
    const double downloadRatio = theirGet / ourGet;
    const double uploadRatio = theirPut / ourPut;
    const bool met = downloadRatio >= 0.9 && uploadRatio >= 0.9 && downloadGrowth < 32LL * 1048576 &&
                     uploadGrowth < 32LL * 1048576 && downloadStall < 20 && uploadStall < 20 && downloadOk && uploadOk;
    std::printf("sftp throughput vs OpenSSH sftp: download %.2f, upload %.2f (bar 0.90; memory < 32 MiB, stall < 20 ms: "
                "%s)\n",
                downloadRatio, uploadRatio, met ? "met" : "NOT met");
    return 0;
}
