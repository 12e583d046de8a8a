// The episode preview's seek: a paused 300-frame 640x480 episode (30 fps, read by the
// generated runtime's dataset class under Debian's Python) in the preview dialog in a
// 1200x780 window. Each seek is the slider's drag end to a new frame, timed until that
// frame is handed to the scene graph with its joint values. The reference is the same
// "seek N" written by a bare QProcess running the same program, timed until its frame
// marker arrives. Both programs run side by side and the seeks alternate; prints the
// medians and means and the ratio of the medians (bar <= 1.5).
#include "lerobot/commands/lerobot_dataset_preview_program.h"
#include "lerobot/experience/lerobot_episode_frame.h"
#include "lerobot/experience/lerobot_episode_preview_process.h"
#include "lerobot/workflow/lerobot_dataset_preview_protocol.h"

#include "bench_median.h"
#include "fixtures/lerobot_runtime/lerobot_recorded_dataset.h"
#include "fixtures/lerobot_runtime/lerobot_test_runtime.h"
#include "support/quick_item_search.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJSValue>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

constexpr int kFrames = 300;
constexpr int kSeeks = 150;

// The value the recorded dataset gives a frame's first joint, as the marker rounds it.
double firstJoint(int frame)
{
    return std::round((frame + 0.123456) * 10000) / 10000;
}

// Runs the event loop until done() holds or 10 s pass; false on the time-out.
template <class Done>
bool spin(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The reference: the program alone, its standard error read line by line.
class BarePreview {
public:
    BarePreview(const QString &python, const QString &folder)
    {
        process_.setProgram(python);
        process_.setArguments(leRobotDatasetPreviewArguments(QStringLiteral("local/demo"), folder, 0, QString(), 0));
        QObject::connect(&process_, &QProcess::readyReadStandardError, [this] {
            while (process_.canReadLine()) {
                if (auto frame = parseLeRobotDatasetPreviewFrame(QString::fromUtf8(process_.readLine()).trimmed()))
                    lastFrame_ = frame->index;
            }
        });
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { process_.readAllStandardOutput(); });
        process_.setReadChannel(QProcess::StandardError);
        process_.start();
    }
    ~BarePreview()
    {
        process_.write("stop\n");
        if (!process_.waitForFinished(2000))
            process_.kill();
        process_.waitForFinished(2000);
    }
    bool started() { return spin([&] { return lastFrame_ >= 0; }); }
    void send(const QByteArray &line) { process_.write(line + '\n'); }
    qint64 lastFrame() const { return lastFrame_; }

private:
    QProcess process_;
    qint64 lastFrame_ = -1;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    LeRobotTestRuntime runtime(folder.path() + QStringLiteral("/runtime"));
    RecordedDataset dataset;
    if (!runtime.ok() || !dataset.make({kRecordedFrontCamera}, kFrames, QSize(640, 480))) {
        std::fprintf(stderr, "the runtime or the dataset could not be made\n");
        return 1;
    }
    const QString python = runtime.paths().pythonExecutable();

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQuick\nimport OrvexDeck\nRectangle {\n color: OrvexTheme.palette.canvas\n"
                                     " LeRobotEpisodePreviewDialog { objectName: \"bench-dialog\"; anchors.fill: parent; "
                                     "interpreter: \"%1\"; repoId: \"local/demo\"; datasetFolder: \"%2\" }\n}\n")
                          .arg(python, dataset.root())
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/bench/LeRobotEpisodePreviewSeekBench.qml")));
    std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem *>(component.create()));
    if (!scene) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(1200, 780);
    scene->setParentItem(window.contentItem());
    scene->setSize(window.size());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QQuickItem *dialog = findItem(scene.get(), QStringLiteral("bench-dialog"));
    auto *preview = dialog->property("process").value<LeRobotEpisodePreviewProcess *>();
    if (!spin([&] { return preview->hasFrame() && preview->hasMetadata(); })) {
        std::fprintf(stderr, "no frame: %s\n", qPrintable(preview->errorMessage()));
        return 1;
    }
    LeRobotEpisodeFrame *frame = nullptr;
    for (QQuickItem *item : itemsNamed(scene.get(), QStringLiteral("lerobot-episode-frame"))) {
        if (item->isVisible())
            frame = qobject_cast<LeRobotEpisodeFrame *>(item);
    }
    QQuickItem *slider = nullptr;
    for (QQuickItem *item : itemsNamed(scene.get(), QStringLiteral("lerobot-episode-preview-slider"))) {
        if (item->isVisible())
            slider = item;
    }
    if (!frame || !slider)
        return 1;
    QJSValue dragEnd = slider->property("onChangeEnd").value<QJSValue>();
    preview->togglePlayback();

    BarePreview bare(python, dataset.root());
    if (!bare.started()) {
        std::fprintf(stderr, "the bare program sent no frame\n");
        return 1;
    }
    bare.send("pause");
    QTest::qWait(500);

    std::mt19937 random(117);
    std::vector<double> dialogMs;
    std::vector<double> bareMs;
    std::vector<double> markerMs;
    std::vector<double> imageMs;
    for (int seek = 0; seek < kSeeks; ++seek) {
        const int target = int(random() % kFrames);
        // The dialog: drag end to the frame painted with its values.
        int painted = -1;
        QElapsedTimer clock;
        double markerAt = 0;
        double imageAt = 0;
        const auto valuesShown = [&] {
            return preview->frameIndex() == target && !preview->state().isEmpty()
                   && preview->state().first().toDouble() == firstJoint(target);
        };
        QMetaObject::Connection watch = QObject::connect(frame, &LeRobotEpisodeFrame::framePainted, [&] {
            if (valuesShown())
                painted = target;
        });
        // Where the time goes: the frame's marker read, then its image decoded.
        QMetaObject::Connection marker = QObject::connect(preview, &LeRobotEpisodePreviewProcess::changed, [&] {
            if (markerAt == 0 && valuesShown())
                markerAt = clock.nsecsElapsed() / 1e6;
        });
        QMetaObject::Connection image = QObject::connect(preview, &LeRobotEpisodePreviewProcess::frameChanged, [&] {
            if (imageAt == 0 && clock.isValid())
                imageAt = clock.nsecsElapsed() / 1e6;
        });
        // Paused, the program looks for a seek every 50 ms, but sleeps 100 ms after sending
        // a frame: each seek comes well after the last frame and at a random point of the
        // cycle, for both players alike.
        QTest::qWait(150 + int(random() % 50));
        clock.start();
        dragEnd.call({QJSValue(target + 0.3)});
        const bool shown = spin([&] { return painted == target; });
        dialogMs.push_back(clock.nsecsElapsed() / 1e6);
        markerMs.push_back(markerAt);
        imageMs.push_back(imageAt);
        QObject::disconnect(watch);
        QObject::disconnect(marker);
        QObject::disconnect(image);
        if (!shown) {
            std::fprintf(stderr, "seek %d: frame %d never shown (%s)\n", seek, target, qPrintable(preview->errorMessage()));
            return 1;
        }
        // The reference: "seek N" to its frame marker.
        QTest::qWait(150 + int(random() % 50));
        clock.restart();
        bare.send("seek " + QByteArray::number(target));
        if (!spin([&] { return bare.lastFrame() == target; })) {
            std::fprintf(stderr, "seek %d: the bare program never sent frame %d\n", seek, target);
            return 1;
        }
        bareMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    const double ours = median(dialogMs);
    const double reference = median(bareMs);
    std::printf("%d seeks of a paused %d-frame episode\n", kSeeks, kFrames);
    const auto mean = [](const std::vector<double> &values) {
        double sum = 0;
        for (double value : values)
            sum += value;
        return sum / values.size();
    };
    std::printf("dialog: drag end to the frame on screen, median %.1f ms, mean %.1f ms\n", ours, mean(dialogMs));
    std::printf("bare QProcess: \"seek N\" to its frame marker, median %.1f ms, mean %.1f ms\n", reference,
                mean(bareMs));
    std::printf("dialog: its frame marker read at a median %.1f ms, its image decoded at %.1f ms\n", median(markerMs),
                median(imageMs));
    std::printf("dialog / bare QProcess: %.3f (bar <= 1.5)\n", ours / reference);
    return 0;
}
