// The phone's remote desktop while the robot's screen changes all the time: the
// section's desktop and toolbar in a 390 × 844 window, our client connected to x11vnc
// sharing a 1920 × 1080 display that is repainted about 60 times a second with
// photo-like pictures, while a small animation keeps frames coming. Over five seconds it
// records every frame's length (from one frame's end to the next, wall clock) and
// prints the longest against one 60 Hz frame (16.7 ms), with the frames and the remote
// pictures shown per second; the same five seconds over a still remote screen, measured
// first, show what the machine's own load does to frames.

#include "bench_ui_frame_times.h"
#include "fixtures/vnc_servers/vnc_server_process.h"
#include "private_x_display.h"
#include "x_screen_repainter.h"
#include "workbench/remote_desktop/rfb_client.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kMeasureMs = 5000;

std::vector<QImage> changingPictures()
{
    std::vector<QImage> pictures;
    for (int k = 0; k < 3; ++k) {
        QImage picture(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y) {
            auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < kWidth; ++x)
                row[x] = qRgb(int(128 + 100 * std::sin((x + 37.0 * k) / 90.0)), int(128 + 100 * std::sin((y - 23.0 * k) / 70.0)),
                              int(128 + 100 * std::sin((x + y + 51.0 * k) / 130.0)));
        }
        pictures.push_back(picture);
    }
    return pictures;
}

bool waitUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    PrivateXDisplay display;
    QString error;
    if (!display.start(QSize(800, 1000), &error)) {
        std::fprintf(stderr, "bench_mobile_remote_desktop_frame: %s\n", qPrintable(error));
        return 1;
    }
    qputenv("DISPLAY", display.name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("ORVEXDECK_PHONE_LAYOUT", "android");
    QGuiApplication app(argc, argv);
    QTimer tick;
    tick.start(100);

    VncServerProcess::Options options;
    options.kind = VncServerProcess::Kind::X11vnc;
    options.screen = QSize(kWidth, kHeight);
    VncServerProcess server;
    const QString unavailable = VncServerProcess::unavailableReason(options);
    if (!unavailable.isEmpty() || !server.start(options, &error)) {
        std::fprintf(stderr, "bench_mobile_remote_desktop_frame: x11vnc: %s\n", qPrintable(unavailable + error));
        return 1;
    }
    RfbClient client(QString(), server.port());
    client.connect();
    if (!waitUntil([&] { return client.hasFrame(); }, 30000)) {
        std::fprintf(stderr, "bench_mobile_remote_desktop_frame: no picture: %s\n", qPrintable(client.errorMessage()));
        return 1;
    }
    int pictures = 0;
    QObject::connect(&client, &RfbClient::changed, [&] { ++pictures; });

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport OrvexDeck\nWindow {\n"
                      "  id: window; width: 390; height: 844; visible: true; color: MobileTheme.material.scheme.surface\n"
                      "  property QtObject client: null\n"
                      "  MobileRfbViewport { anchors.fill: parent; client: window.client }\n"
                      // Something on the page always moves (as a spinner does), so frames
                      // follow one another and a frame that takes long shows as one.
                      "  Rectangle { width: 2; height: 2; color: 'gray'\n"
                      "    RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite } } }",
                      QUrl(QStringLiteral("qrc:/bench.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(
        component.createWithInitialProperties({{QStringLiteral("client"), QVariant::fromValue<QObject *>(&client)}})));
    if (!window) {
        std::fprintf(stderr, "bench_mobile_remote_desktop_frame: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    // Frame ends, read where the frame ends (the render thread, or this one).
    std::mutex lock;
    std::vector<double> ends;
    QElapsedTimer wall;
    wall.start();
    std::atomic<bool> measuring{false};
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&] {
        if (!measuring)
            return;
        std::lock_guard<std::mutex> guard(lock);
        ends.push_back(double(wall.nsecsElapsed()) / 1e6);
    }, Qt::DirectConnection);
    waitUntil([] { return false; }, 1500); // the fade to the desktop settles

    struct Turn {
        std::vector<double> lengths;
        double seconds = 0;
        int pictures = 0;
    };
    const auto measure = [&] {
        Turn turn;
        {
            std::lock_guard<std::mutex> guard(lock);
            ends.clear();
        }
        pictures = 0;
        measuring = true;
        const double start = double(wall.nsecsElapsed()) / 1e6;
        waitUntil([] { return false; }, kMeasureMs);
        measuring = false;
        turn.seconds = (double(wall.nsecsElapsed()) / 1e6 - start) / 1e3;
        turn.pictures = pictures;
        std::lock_guard<std::mutex> guard(lock);
        for (size_t i = 1; i < ends.size(); ++i)
            turn.lengths.push_back(ends[i] - ends[i - 1]);
        return turn;
    };
    const auto print = [](const char *name, const Turn &turn) {
        std::printf("%s: remote pictures %.1f per second, frames %.1f per second; frame length p50 %.2f ms, "
                    "p99 %.2f ms, longest %.2f ms\n",
                    name, turn.pictures / turn.seconds, double(turn.lengths.size()) / turn.seconds,
                    bench_ui_frame_times::percentile(turn.lengths, 50), bench_ui_frame_times::percentile(turn.lengths, 99),
                    bench_ui_frame_times::percentile(turn.lengths, 100));
    };
    // The same window over a still remote screen first: what this machine's load alone
    // does to frames; then the screen changing all the time.
    const Turn still = measure();
    XScreenRepainter repainter;
    if (!repainter.start(server.display(), changingPictures(), &error)) {
        std::fprintf(stderr, "bench_mobile_remote_desktop_frame: %s\n", qPrintable(error));
        return 1;
    }
    waitUntil([] { return false; }, 500);
    const Turn changing = measure();
    if (still.lengths.size() < 10 || changing.lengths.size() < 10) {
        std::fprintf(stderr, "bench_mobile_remote_desktop_frame: too few frames\n");
        return 1;
    }
    print("still remote screen", still);
    print("changing remote screen", changing);
    const double longest = bench_ui_frame_times::percentile(changing.lengths, 100);
    std::printf("ratio (longest frame while the screen changes / 16.7 ms frame, bar <= 2): %.3f\n",
                longest / bench_ui_frame_times::kFrameMs);
    client.dispose();
    return 0;
}
