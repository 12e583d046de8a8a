// Exporting a board project of 2,000 files and 50 MB as a zip (EmbeddedWorkspaceExport::
// writeZip, on its worker) against `zip -r -q` of the same tree in the same run, and the
// UI thread's longest stall meanwhile against a 16.7 ms frame. The last line gives both
// ratios.
#include "agent/board_tools/embedded_workspace_export.h"

#include "bench_median.h"
#include "ui_thread_pulse.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr int kSourceFiles = 1900;
constexpr int kBinaryFiles = 100;
constexpr double kFrameMs = 16.7;

// Sketches and headers (text that compresses as source does) and build-like binaries
// (random bytes that do not), about 50 MB over nested folders.
qint64 makeProject(const QString &root)
{
    QRandomGenerator random(72);
    const QByteArray line = "    digitalWrite(LED_BUILTIN, level); delay(interval_ms); // toggles the LED\n";
    qint64 total = 0;
    for (int i = 0; i < kSourceFiles + kBinaryFiles; ++i) {
        const QString folder = QStringLiteral("%1/lib%2/src%3").arg(root).arg(i % 20).arg(i % 7);
        QDir().mkpath(folder);
        QByteArray bytes;
        if (i < kSourceFiles) {
            const int lines = 150 + int(random.bounded(100));
            bytes.reserve(lines * line.size());
            for (int n = 0; n < lines; ++n)
                bytes += QByteArray::number(n) + line;
        } else {
            bytes.resize(230 * 1024);
            random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        }
        QFile file(QStringLiteral("%1/file%2.%3").arg(folder).arg(i).arg(i < kSourceFiles ? "cpp" : "bin"));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        total += bytes.size();
    }
    return total;
}

double zipCommandMs(const QString &parent, const QString &output)
{
    QFile::remove(output);
    QElapsedTimer clock;
    clock.start();
    QProcess zip;
    zip.setWorkingDirectory(parent);
    zip.start(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), output, QStringLiteral("project")});
    zip.waitForFinished(-1);
    if (zip.exitCode() != 0)
        std::fprintf(stderr, "zip failed: %s\n", zip.readAllStandardError().constData());
    return clock.nsecsElapsed() / 1e6;
}

// A failed export ends the loop too (with ms left negative), so the run reports it
// instead of waiting forever.
QCoro::Task<> exportInto(QString output, QString folder, double *ms, QEventLoop *loop)
{
    QElapsedTimer clock;
    clock.start();
    try {
        auto writing = EmbeddedWorkspaceExport::writeZip(output, QStringLiteral("project"), folder);
        co_await std::move(writing);
        *ms = clock.nsecsElapsed() / 1e6;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "export failed: %s\n", error.what());
        *ms = -1;
    }
    loop->quit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    const QString project = work.filePath(QStringLiteral("project"));
    const qint64 bytes = makeProject(project);
    std::printf("project: %d files, %.1f MB\n", kSourceFiles + kBinaryFiles, bytes / 1048576.0);

    UiThreadPulse pulse;
    {
        // The same pulse with nothing else to do: what the machine itself costs.
        QEventLoop idle;
        QTimer::singleShot(2000, &idle, &QEventLoop::quit);
        pulse.startMeasuring();
        idle.exec();
        pulse.stopMeasuring();
    }
    const double idleGapMs = pulse.longestGapMs();
    UiThreadPulse exportPulse;

    std::vector<double> ours, zip;
    const QString ourOutput = work.filePath(QStringLiteral("ours.zip"));
    const QString zipOutput = work.filePath(QStringLiteral("zip.zip"));
    for (int round = 0; round < kRounds; ++round) {
        zip.push_back(zipCommandMs(work.path(), zipOutput));
        double ms = 0;
        QEventLoop loop;
        exportPulse.startMeasuring();
        auto task = exportInto(ourOutput, project, &ms, &loop);
        if (ms == 0)
            loop.exec();
        exportPulse.stopMeasuring();
        if (ms < 0)
            return 1;
        ours.push_back(ms);
        std::printf("round %d: writeZip %.0f ms (%lld bytes), zip -r -q %.0f ms (%lld bytes)\n", round + 1, ms,
                    QFileInfo(ourOutput).size(), zip.back(), QFileInfo(zipOutput).size());
    }
    const double oursMs = median(ours);
    const double zipMs = median(zip);
    const double stallMs = exportPulse.longestGapMs();
    std::printf("idle UI thread's longest gap: %.2f ms\n", idleGapMs);
    std::printf("median writeZip %.0f ms, zip -r -q %.0f ms; UI thread's longest stall during exports %.2f ms\n", oursMs, zipMs,
                stallMs);
    std::printf("export/zip-r ratio %.2f (bar <= 1.5); longest UI stall/16.7 ms frame %.2f (bar <= 1)\n", oursMs / zipMs,
                stallMs / kFrameMs);
    return 0;
}
