// Staged update download: a 512 MiB archive over loopback TLS from the update server
// fixture, with three forced disconnects each resumed by a range request, then
// verified against its SHA-256. Throughput as a ratio to curl fetching the same file
// from the same server in the same run (once before, once after; their mean), and the
// growth of resident memory while ours runs. The server is a child process, as it is
// for curl, so the memory measured is the updater's alone. The same work done by the
// standard tools (curl piped into sha256sum) and this processor's SHA-256 speed are
// printed beside it: on a processor without SHA instructions the hash, not the
// transfer, sets the pace of any verified download.

#include "common/sha256_hasher.h"
#include "update_feed_server.h"
#include "updates/update_stage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr qint64 kArchiveSize = 512LL * 1024 * 1024;
constexpr qint64 kMiB = 1024 * 1024;

qint64 vmRss()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = status.readAll();
    const qsizetype at = text.indexOf("VmRSS:");
    if (at < 0)
        return 0;
    const QByteArray line = text.mid(at + 6, text.indexOf('\n', at) - at - 6).trimmed();
    return line.split(' ').first().toLongLong() * 1024;
}

// Peak resident memory while the event loop runs, sampled every 20 ms.
class PeakResidentSampler {
public:
    PeakResidentSampler()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { peak_ = std::max(peak_, vmRss()); });
    }
    void start()
    {
        base_ = vmRss();
        peak_ = base_;
        timer_.start();
    }
    qint64 stop()
    {
        timer_.stop();
        peak_ = std::max(peak_, vmRss());
        return peak_ - base_;
    }

private:
    QTimer timer_;
    qint64 base_ = 0;
    qint64 peak_ = 0;
};

QString writeArchive(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray block(kMiB, Qt::Uninitialized);
    QRandomGenerator random(2024);
    Sha256Hasher hasher;
    for (qint64 written = 0; written < kArchiveSize; written += block.size()) {
        random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        file.write(block);
        hasher.addData(block);
    }
    return hasher.hexDigest();
}

// curl's arguments for one fetch of the archive, the body to standard output.
QStringList curlArguments(const QUrl &url)
{
    return {QStringLiteral("-sS"), QStringLiteral("--noproxy"), QStringLiteral("*"), QStringLiteral("--cacert"),
            UpdateFeedServer::certificatePath(), url.toString()};
}

double curlSeconds(const QUrl &url, const QString &output)
{
    QFile::remove(output);
    QElapsedTimer clock;
    clock.start();
    const int code = QProcess::execute(QStringLiteral("curl"),
                                       curlArguments(url) << QStringLiteral("-o") << output);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (code != 0 || QFileInfo(output).size() != kArchiveSize)
        std::printf("curl failed (exit %d)\n", code);
    QFile::remove(output);
    return seconds;
}

// curl piped into sha256sum: the download and its check side by side, as ours runs them.
double curlAndHashSeconds(const QUrl &url, const QString &expectedDigest)
{
    QProcess pipeline;
    pipeline.start(QStringLiteral("bash"), QStringList{QStringLiteral("-o"), QStringLiteral("pipefail"),
                                                       QStringLiteral("-c"), QStringLiteral("curl \"$@\" | sha256sum"),
                                                       QStringLiteral("_")}
                                               + curlArguments(url));
    QElapsedTimer clock;
    clock.start();
    pipeline.waitForFinished(-1);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (pipeline.exitCode() != 0 || !pipeline.readAllStandardOutput().startsWith(expectedDigest.toLatin1()))
        std::printf("curl | sha256sum failed (exit %d)\n", pipeline.exitCode());
    return seconds;
}

// One stream's SHA-256 speed on this processor, in MiB/s.
double sha256MibPerSecond()
{
    const QByteArray block(64 * kMiB, 'x');
    Sha256Hasher hasher;
    QElapsedTimer clock;
    clock.start();
    hasher.addData(block);
    hasher.hexDigest();
    return 64 / (clock.nsecsElapsed() / 1e9);
}

// The update server fixture as a child process, driven over its standard input.
class ServerProcess {
public:
    ServerProcess(const QString &path, const QString &file)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(UPDATE_SERVER_PROCESS_PATH), {path, file});
        const QByteArray greeting = readLine();
        if (greeting.startsWith("port "))
            port_ = greeting.mid(5).toUShort();
    }
    ~ServerProcess()
    {
        process_.closeWriteChannel(); // the server ends when its input closes
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    bool listening() const { return port_ != 0; }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port_).arg(path));
    }
    bool dropAt(const QList<qint64> &offsets)
    {
        QByteArray command = "drop";
        for (const qint64 offset : offsets)
            command += ' ' + QByteArray::number(offset);
        process_.write(command + '\n');
        return readLine() == "ok";
    }

private:
    QByteArray readLine()
    {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(10000))
                return {};
        }
        return process_.readLine().trimmed();
    }

    QProcess process_;
    quint16 port_ = 0;
};

struct OurRun {
    double seconds = 0;
    int interruptions = 0;
    bool verified = false;
    qint64 residentGrowth = 0;
};

OurRun ourDownload(const QString &stageDir, const AppUpdateInfo &info)
{
    auto client = std::make_unique<QNetworkAccessManager>();
    client->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    UpdateStage stage(stageDir, std::move(client), std::chrono::seconds(60));
    OurRun result;
    PeakResidentSampler sampler;
    sampler.start();
    QElapsedTimer clock;
    clock.start();
    for (int attempt = 0; attempt < 10 && !result.verified; ++attempt) {
        std::optional<UpdateStageProgress> last;
        bool finished = false;
        auto prepare = [&]() -> QCoro::Task<> {
            UpdateStageEventSink sink = [&last](const UpdateStageProgress &event) { last = event; };
            QCoro::Task<> preparing = stage.prepare(info, sink);
            co_await std::move(preparing);
            finished = true;
        };
        prepare();
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        if (last && last->phase == UpdateStagePhase::ready)
            result.verified = true;
        else
            ++result.interruptions;
    }
    result.seconds = clock.nsecsElapsed() / 1e9;
    result.residentGrowth = sampler.stop();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    UpdateFeedServer::trustFixtureCertificate();
    QTemporaryDir work;
    const QString source = QDir(work.path()).filePath(QStringLiteral("OrvexDeck-9.0.0.zip"));
    const QString digest = writeArchive(source);

    const QString archivePath = QStringLiteral("/OrvexDeck-9.0.0.zip");
    ServerProcess server(archivePath, source);
    if (!server.listening()) {
        std::printf("the update server did not start\n");
        return 1;
    }
    const QUrl url = server.url(archivePath);
    AppUpdateInfo info;
    info.version = QStringLiteral("9.0.0");
    info.url = url.toString();
    info.sha256 = digest;
    info.size = kArchiveSize;

    const QString curlOut = QDir(work.path()).filePath(QStringLiteral("curl.zip"));
    const double curlBefore = curlSeconds(url, curlOut);
    if (!server.dropAt({128 * kMiB, 256 * kMiB, 384 * kMiB})) {
        std::printf("the update server did not arm the disconnects\n");
        return 1;
    }
    const OurRun ours = ourDownload(QDir(work.path()).filePath(QStringLiteral("stage")), info);
    const double curlAfter = curlSeconds(url, curlOut);
    const double sameWork = curlAndHashSeconds(url, digest);
    const double hashSpeed = sha256MibPerSecond();

    const double curlMean = (curlBefore + curlAfter) / 2;
    const double mib = double(kArchiveSize) / kMiB;
    const double ratio = curlMean / ours.seconds;
    std::printf("curl: %.1f MiB/s and %.1f MiB/s (one connection, no verification)\n", mib / curlBefore,
                mib / curlAfter);
    std::printf("UpdateStage: %.1f MiB/s including %d resumed disconnects and the SHA-256 check, %s, resident "
                "growth %.1f MiB\n",
                mib / ours.seconds, ours.interruptions, ours.verified ? "verified" : "NOT verified",
                ours.residentGrowth / double(kMiB));
    const bool met = ratio >= 0.8 && ours.residentGrowth < 16 * kMiB && ours.verified && ours.interruptions == 3;
    std::printf("update download throughput vs curl: %.2f (bar 0.80; resident growth < 16 MiB; verified after 3 "
                "drops: %s)\n",
                ratio, met ? "met" : "NOT met");
    std::printf("same work by curl | sha256sum: %.1f MiB/s, ratio %.2f; SHA-256 alone on this processor: %.1f MiB/s "
                "(%.2f of curl's speed)\n",
                mib / sameWork, sameWork / ours.seconds, hashSpeed, hashSpeed / (mib / curlMean));
    return 0;
}
