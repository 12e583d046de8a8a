#pragma once

// What the SFTP benchmarks share: a probe of the event loop's stalls and resident
// memory, OpenSSH's sftp client as the peer, random source files and a byte compare.

#include "fixtures/sshd/sshd_fixture.h"
#include "resident_memory.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>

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

// Runs OpenSSH's sftp client with one command against the private sshd, logging in
// through an askpass script that prints $BENCH_PASSWORD; gives the seconds it took.
inline double opensshTransfer(const SshdFixture &sshd, const QString &askpass, const QString &command)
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
    sftp.waitForFinished(1800000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (sftp.exitCode() != 0)
        std::fprintf(stderr, "sftp client failed: %s\n", sftp.readAllStandardError().constData());
    return seconds;
}

// Writes the askpass script opensshTransfer uses.
inline void writeAskpass(const QString &path)
{
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nprintf '%s\\n' \"$BENCH_PASSWORD\"\n");
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A file of random bytes (nothing compresses or deduplicates it).
inline void writeRandomFile(const QString &path, qint64 size)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
    for (qint64 written = 0; written < size; written += block.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        file.write(block.constData(), std::min<qint64>(block.size(), size - written));
    }
}

inline bool sameFile(const QString &a, const QString &b)
{
    QProcess cmp;
    cmp.start(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b});
    cmp.waitForFinished(600000);
    return cmp.exitStatus() == QProcess::NormalExit && cmp.exitCode() == 0;
}

// The private sshd, a work folder, the askpass script and a random source file on both
// sides: `localSource` in the work folder and a copy in the sshd user's home, owned by
// that user.
struct SftpBenchRig {
    SshdFixture sshd;
    QTemporaryDir work;
    QString askpass;
    QString localSource;
    QString remoteSource;

    // Nothing when the rig is ready; otherwise the benchmark's exit status, after
    // saying why (without root the benchmark is skipped).
    std::optional<int> prepare(const char *benchName, qint64 size, const QString &remoteName)
    {
        if (::geteuid() != 0) {
            std::printf("%s: needs root for its private sshd user; skipped\n", benchName);
            return 0;
        }
        if (!sshd.start()) {
            std::fprintf(stderr, "%s: %s\n", benchName, qPrintable(sshd.error()));
            return 1;
        }
        askpass = work.filePath(QStringLiteral("askpass.sh"));
        writeAskpass(askpass);
        qputenv("BENCH_PASSWORD", sshd.password().toUtf8());
        localSource = work.filePath(QStringLiteral("source.bin"));
        writeRandomFile(localSource, size);
        remoteSource = sshd.home() + u'/' + remoteName;
        QFile::copy(localSource, remoteSource);
        QFileInfo home(sshd.home());
        [[maybe_unused]] int owned =
            ::chown(QFile::encodeName(remoteSource).constData(), home.ownerId(), home.groupId());
        return std::nullopt;
    }
    // Transfers a file with OpenSSH's sftp client; the seconds it took.
    double openssh(const QString &command) const { return opensshTransfer(sshd, askpass, command); }
};
