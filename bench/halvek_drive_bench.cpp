// The drive panel on a live camera while W is held: a 640x480 30 fps MJPEG stream from
// ffmpeg and the scripted rosbridge peer on loopback, the panel in a fixed-size window.
// Prints the application's own CPU time per 16.7 ms of wall time (all its threads:
// network, decoding, the UI and the render thread) as a ratio to the 16.7 ms frame
// (bar <= 0.5), and the period of the velocity commands the car received as a ratio to
// the panel's 120 ms.
#include "process_cpu_time.h"

#include "fixtures/mjpeg/mjpeg_peers.h"
#include "fixtures/rosbridge/fake_rosbridge.h"
#include "support/quick_item_search.h"

#include "halvek/halvek_bridge.h"
#include "halvek/halvek_controller.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>

namespace {

const char *const kScene = R"(
import QtQuick
import OrvexDeck
HalvekDrivePanel {
    width: 1000
    height: 700
    controller: benchController
}
)";

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 30;

    FfmpegMjpegServer camera;
    FakeRosbridge car;
    if (!camera.start(QStringLiteral("640x480"), 30) || !car.start()) {
        std::fprintf(stderr, "the peers did not start: %s\n", qPrintable(camera.log()));
        return 1;
    }
    // The panel's camera address is the controller's; the bench's ffmpeg has its own port.
    HalvekController controller(new HalvekBridge(QStringLiteral("127.0.0.1"), car.port()), nullptr,
                                QStringLiteral("/home/nobody"));
    if (!spinUntil([&] { return controller.connected(); }))
        return 1;

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.rootContext()->setContextProperty(QStringLiteral("benchController"), &controller);
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/bench/HalvekDriveBench.qml")));
    std::unique_ptr<QQuickItem> panel(qobject_cast<QQuickItem *>(component.create()));
    if (!panel) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(1000, 700);
    window.setMinimumSize(window.size());
    window.setMaximumSize(window.size());
    panel->setParentItem(window.contentItem());
    window.show();
    window.requestActivate();
    QTest::qWaitForWindowActive(&window);
    QQuickItem *stream = findItem(panel.get(), QStringLiteral("halvek-camera-stream"));
    stream->setProperty("source", camera.url());
    if (!spinUntil([&] { return stream->property("decodedFrames").toInt() > 10; }, 15000)) {
        std::fprintf(stderr, "no pictures from ffmpeg\n");
        return 1;
    }

    int swapped = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++swapped; });
    const int framesBefore = stream->property("decodedFrames").toInt();
    const int commandsBefore = int(car.frames().size());
    QList<qint64> arrivals;
    QElapsedTimer wall;
    const qsizetype eventsBefore = car.events().size();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    wall.start();
    const double cpuBefore = processCpuMs();
    qsizetype seen = eventsBefore;
    QTimer arrivalsWatch;
    QObject::connect(&arrivalsWatch, &QTimer::timeout, [&] {
        for (; seen < car.events().size(); ++seen)
            if (car.events().at(seen).startsWith(QStringLiteral("frame ")))
                arrivals << wall.elapsed();
    });
    arrivalsWatch.start(5);
    QEventLoop holding;
    QTimer::singleShot(seconds * 1000, &holding, &QEventLoop::quit);
    holding.exec();
    const double cpuMs = processCpuMs() - cpuBefore;
    const double wallMs = wall.elapsed();
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_W, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &release);

    const int pictures = stream->property("decodedFrames").toInt() - framesBefore;
    const double perFrameMs = cpuMs / (wallMs / (1000.0 / 60));
    const double period = arrivals.size() > 1 ? double(arrivals.last() - arrivals.first()) / (arrivals.size() - 1) : 0;
    std::printf("held W for %.1f s: %d pictures shown, %d frames swapped, %d commands\n", wallMs / 1000, pictures,
                swapped, int(car.frames().size()) - commandsBefore);
    std::printf("application CPU %.0f ms: %.2f ms per 16.7 ms frame; command period %.1f ms\n", cpuMs, perFrameMs,
                period);
    std::printf("command period / 120 ms: %.3f\n", period / 120.0);
    std::printf("application share of a frame / 16.7 ms: %.3f\n", perFrameMs / (1000.0 / 60));
    controller.dispose();
    return 0;
}
