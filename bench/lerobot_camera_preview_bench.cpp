// The camera step with one live preview for 20 s: the camera is a FIFO that `ffmpeg -re`
// feeds with 1280x720 Matroska MJPEG at 30 fps, read by the preview program under
// Debian's Python and OpenCV, in a fixed-size 1200x900 window. Prints the frames the
// view handed to the scene graph as a ratio to the frames the program wrote (bar >= 0.95),
// and the application's own CPU time (all its threads: output, decoding, the event
// loop, rendering; not the preview program's) per 16.7 ms of wall time as a ratio to the
// 16.7 ms frame (bar <= 0.5).
#include "process_cpu_time.h"

#include "lerobot/experience/lerobot_camera_frame.h"
#include "lerobot/experience/lerobot_camera_preview_process.h"
#include "lerobot/experience/lerobot_camera_step_view.h"

#include "fixtures/camera_sources/ffmpeg_camera_sources.h"
#include "support/quick_item_search.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kSeconds = 20;

const char *const kScene = R"(
import QtQuick
import OrvexDeck
Rectangle {
    width: 1200
    height: 900
    color: OrvexTheme.palette.canvas
    LeRobotCameraStep { objectName: "bench-camera-step"; anchors.fill: parent }
}
)";

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    FifoCamera camera(QDir(dir.path()).filePath(QStringLiteral("camera.mkv")), QSize(1280, 720), 30, kSeconds + 30);
    if (!camera.ok()) {
        std::fprintf(stderr, "the FIFO camera did not start\n");
        return 1;
    }
    const LeRobotProfile profile = LeRobotProfile().copyWith(
        {.cameras = QList<LeRobotCameraConfig>{{QStringLiteral("front"), QStringLiteral("opencv"), camera.path(), 1280,
                                                720, 30}}});
    const QVariantMap view = leRobotCameraStepView(
        {profile, {{camera.path(), QStringLiteral("OpenCV"), 1280, 720, 30}}, QStringLiteral("/usr/bin/python3"), false});

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/bench/LeRobotCameraPreviewBench.qml")));
    std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem *>(component.create()));
    if (!scene) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickItem *step = findItem(scene.get(), QStringLiteral("bench-camera-step"));
    step->setProperty("camera", QVariantMap{{QStringLiteral("view"), view}, {QStringLiteral("recovery"), QVariantMap()}});
    step->setProperty("task", QVariantMap{{QStringLiteral("active"), false},
                                          {QStringLiteral("statusMessage"), QString()},
                                          {QStringLiteral("statusIsError"), false},
                                          {QStringLiteral("shownLog"), QStringList()}});
    QQuickWindow window;
    window.resize(1200, 900);
    window.setMinimumSize(window.size());
    window.setMaximumSize(window.size());
    scene->setParentItem(window.contentItem());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    // "预览画面" on the camera's card, as a person would open it.
    QQuickItem *tile = findItem(scene.get(), QStringLiteral("preview-") + camera.path());
    if (!tile)
        return 1;
    tile->setProperty("open", true);
    LeRobotCameraPreviewProcess *preview = nullptr;
    LeRobotCameraFrame *frame = nullptr;
    QElapsedTimer opening;
    opening.start();
    while (opening.elapsed() < 30000 && !(preview && preview->framesShown() > 0)) {
        QTest::qWait(50);
        QQuickItem *shown = findItem(scene.get(), QStringLiteral("lerobot-camera-preview-") + camera.path());
        preview = shown ? shown->property("process").value<LeRobotCameraPreviewProcess *>() : nullptr;
        frame = shown ? qobject_cast<LeRobotCameraFrame *>(findItem(shown, QStringLiteral("lerobot-camera-frame")))
                      : nullptr;
    }
    if (!preview || !frame || preview->framesShown() == 0) {
        std::fprintf(stderr, "no frame: %s\n", preview ? qPrintable(preview->errorMessage()) : "no preview");
        return 1;
    }
    std::printf("first frame %.1f s after opening\n", opening.elapsed() / 1000.0);
    QTest::qWait(1000);

    const qint64 writtenBefore = preview->framesReceived();
    const int paintedBefore = frame->framesPainted();
    const double cpuBefore = processCpuMs();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(kSeconds * 1000);
    const double cpuMs = processCpuMs() - cpuBefore;
    const double wallMs = wall.nsecsElapsed() / 1e6;
    const qint64 written = preview->framesReceived() - writtenBefore;
    const int painted = frame->framesPainted() - paintedBefore;
    if (!preview->errorMessage().isEmpty()) {
        std::fprintf(stderr, "the preview failed: %s\n", qPrintable(preview->errorMessage()));
        return 1;
    }
    const double perFrameMs = cpuMs / (wallMs / (1000.0 / 60));
    std::printf("%.1f s: the program wrote %lld frames (%.1f a second), the view showed %d\n", wallMs / 1000,
                static_cast<long long>(written), written / (wallMs / 1000), painted);
    std::printf("frames shown / frames written: %.3f (bar >= 0.95)\n", written > 0 ? double(painted) / written : 0.0);
    std::printf("application CPU %.0f ms: %.2f ms per 16.7 ms frame\n", cpuMs, perFrameMs);
    std::printf("application share of a frame / 16.7 ms: %.3f (bar <= 0.5)\n", perFrameMs / (1000.0 / 60));
    return 0;
}
