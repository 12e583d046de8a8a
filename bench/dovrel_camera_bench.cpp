// The humanoid's camera view on a live robot camera: ffmpeg streaming 640x480 MJPEG at
// 30 pictures a second on loopback, the view in a window at the panels' 480x360. Prints
// the pictures that reached the screen per second as a ratio to the source's 30 (bar
// >= 0.95), and the process's resident memory over the run (flat: the last sample
// against the first after warming up).
#include "fixtures/mjpeg/mjpeg_peers.h"
#include "support/coro_test_support.h"

#include "resident_memory.h"

#include "dovrel/dovrel_camera_status.h"
#include "media/mjpeg_stream_view.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

const char *const kScene = R"(
import QtQuick
import OrvexDeck
DovrelCameraView {
    width: 480
    height: 360
}
)";

constexpr int kSourceRate = 30;

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 60;

    MjpegHttpPeer camera;
    if (!camera.start({QStringLiteral("ffmpeg"), QStringLiteral("640x480"), QString::number(kSourceRate)})) {
        std::fprintf(stderr, "the camera did not start: %s\n", qPrintable(camera.log()));
        return 1;
    }
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/bench/DovrelCameraBench.qml")));
    std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem *>(component.create()));
    if (!view) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(480, 360);
    window.setMinimumSize(window.size());
    window.setMaximumSize(window.size());
    view->setParentItem(window.contentItem());
    window.show();
    QTest::qWaitForWindowExposed(&window);

    auto *stream = view->property("stream").value<MjpegStreamView *>();
    auto *status = view->property("cameraStatus").value<DovrelCameraStatus *>();
    view->setProperty("url", camera.url(QStringLiteral("/?action=stream")));
    // Ten seconds of warming up: the first pictures, the caches, the allocator's pools.
    if (!spinUntil([&] { return status->state() == DovrelCameraStatus::State::Live; }, 15000)) {
        std::fprintf(stderr, "no pictures from ffmpeg\n");
        return 1;
    }
    QTest::qWait(10000);

    // A picture counts as shown when a frame reaches the screen with it.
    int shown = 0;
    int lastSwapped = stream->decodedFrames();
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        const int decoded = stream->decodedFrames();
        if (decoded != lastSwapped) {
            ++shown;
            lastSwapped = decoded;
        }
    }, Qt::QueuedConnection);

    QList<qint64> memory{residentBytes()};
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { memory << residentBytes(); });
    sampler.start(5000);
    const int decodedBefore = stream->decodedFrames();
    QElapsedTimer wall;
    wall.start();
    QEventLoop running;
    QTimer::singleShot(seconds * 1000, &running, &QEventLoop::quit);
    running.exec();
    const double elapsed = wall.elapsed() / 1000.0;
    memory << residentBytes();
    const int decoded = stream->decodedFrames() - decodedBefore;

    const double shownRate = shown / elapsed;
    const qint64 largest = *std::max_element(memory.cbegin(), memory.cend());
    std::printf("%.1f s of a %dx%d %d fps stream: %d pictures decoded, %d shown (%.2f a second)\n", elapsed, 640, 480,
                kSourceRate, decoded, shown, shownRate);
    std::printf("resident memory MiB, every 5 s:");
    for (const qint64 bytes : memory)
        std::printf(" %.1f", bytes / 1048576.0);
    std::printf("\nresident memory last / first: %.3f (largest %.1f MiB)\n", double(memory.last()) / memory.first(),
                largest / 1048576.0);
    std::printf("pictures shown per second / source rate: %.3f\n", shownRate / kSourceRate);
    return status->state() == DovrelCameraStatus::State::Live ? 0 : 1;
}
