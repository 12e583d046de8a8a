// Exporting a board session's project of 2,000 files and 50 MB as a zip, started as the
// section's export button starts it (the code agent panel's export of the session, which
// packs on a worker), against `zip -r -q` of the same tree in the same run, and the UI
// thread's longest stall meanwhile against a 16.7 ms frame. The last line gives both
// ratios.
#include "agent/panel/agent_image_save_dialog.h"
#include "embedded/experience/agent/embedded_agent_panel_controller.h"
#include "embedded/experience/embedded_boards_test_catalog.h"
#include "support/await_task.h"
#include "ui/controls/orvex_toast_tone.h"

#include "bench_median.h"
#include "ui_thread_pulse.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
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

double zipCommandMs(const QString &folder, const QString &output)
{
    QFile::remove(output);
    QElapsedTimer clock;
    clock.start();
    QProcess zip;
    const QFileInfo packed(folder);
    zip.setWorkingDirectory(packed.path());
    zip.start(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), output, packed.fileName()});
    zip.waitForFinished(-1);
    if (zip.exitCode() != 0)
        std::fprintf(stderr, "zip failed: %s\n", zip.readAllStandardError().constData());
    return clock.nsecsElapsed() / 1e6;
}

// The save dialog answering with the benchmark's output file.
class FixedSavePath : public AgentImageSaveDialog {
public:
    explicit FixedSavePath(QString path) : path_(std::move(path)) {}
    QCoro::Task<std::optional<QString>> chooseSavePath(QString, QString, QString) override
    {
        co_return std::optional<QString>(path_);
    }

private:
    QString path_;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir work;
    QTemporaryDir home;
    qputenv("HOME", QDir(home.path()).canonicalPath().toUtf8());

    // The section's controller over a session of its own store; no build service, so
    // the session's own folder is what it packs.
    EmbeddedAgentPanelController panel;
    panel.setRoot(work.filePath(QStringLiteral("sessions")));
    panel.setProduct(boardsProduct(boardsProductJson(QStringLiteral("bench-board"))));
    const QString ourOutput = work.filePath(QStringLiteral("ours.zip"));
    panel.setSaveDialog(std::make_shared<FixedSavePath>(ourOutput));
    QString toast;
    int toastTone = -1;
    QEventLoop exporting;
    panel.setToast([&](QString text, int tone) {
        toast = std::move(text);
        toastTone = tone;
        exporting.quit();
    });
    const EmbeddedAgentSession session = awaitTask(panel.store().create(QStringLiteral("pkg"), QStringLiteral("bench")));
    const QString project = panel.store().sessionFolder(session.id);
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
    const QString zipOutput = work.filePath(QStringLiteral("zip.zip"));
    for (int round = 0; round < kRounds; ++round) {
        zip.push_back(zipCommandMs(project, zipOutput));
        toast.clear();
        toastTone = -1;
        QElapsedTimer clock;
        exportPulse.startMeasuring();
        clock.start();
        // The row's export button's path, running until its toast.
        QCoro::Task<> task = panel.exportSession(session);
        if (toastTone < 0)
            exporting.exec();
        const double ms = clock.nsecsElapsed() / 1e6;
        exportPulse.stopMeasuring();
        if (toastTone != int(OrvexToastTone::Neutral)) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(toast));
            return 1;
        }
        ours.push_back(ms);
        std::printf("round %d: export %.0f ms (%lld bytes), zip -r -q %.0f ms (%lld bytes)\n", round + 1, ms,
                    QFileInfo(ourOutput).size(), zip.back(), QFileInfo(zipOutput).size());
    }
    const double oursMs = median(ours);
    const double zipMs = median(zip);
    const double stallMs = exportPulse.longestGapMs();
    std::printf("idle UI thread's longest gap: %.2f ms\n", idleGapMs);
    std::printf("median export %.0f ms, zip -r -q %.0f ms; UI thread's longest stall during exports %.2f ms "
                "(its CPU time in it %.2f ms)\n",
                oursMs, zipMs, stallMs, exportPulse.longestGapCpuMs());
    std::printf("export/zip-r ratio %.2f (bar <= 1.5); longest UI stall/16.7 ms frame %.2f (bar <= 1)\n", oursMs / zipMs,
                stallMs / kFrameMs);
    return 0;
}
