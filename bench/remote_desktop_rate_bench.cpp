// Remote desktop update rate, side by side with the viewer users would otherwise pick.
//
// Viewers: x11vnc (as the remote desktop starts it on a device) shares a 1920 × 1080
// display whose whole screen changes about 60 times a second, cycling through
// photo-like pictures. Our client with its view, TigerVNC's viewer told to use Raw, and
// TigerVNC's viewer with its own automatic choice (Tight) connect to it in turn, each
// in a window on an Xvfb display of this program's own, for turns of a second, five
// times round, so all of them meet the same load of the machine. (Connected at once
// they would not do: x11vnc serves its viewers in one loop, and the slowest one sets
// everybody's pace.) The Raw viewers are counted by the bytes x11vnc delivered to
// them, as the kernel reports them, which adds nothing to their path; TigerVNC's own
// choice is counted by a relay that reads the protocol. Rates are full screens per
// second. Our client speaks Raw with CopyRect, so against TigerVNC's automatic choice
// it is compared as it is.
//
// Bare reader: full-screen Raw updates of a 1920 × 1080 screen from TigerVNC's Xvnc,
// decoded by the client alone: the bytes it decodes per second of its own thread's
// CPU time against memcpy of the same frames in the same run.

#include "fixtures/vnc_servers/vnc_server_process.h"
#include "private_x_display.h"
#include "rfb_counting_relay.h"
#include "support/tcp_connection_count.h"
#include "tcp_bytes_delivered.h"
#include "x_screen_repainter.h"
#include "workbench/remote_desktop/rfb_client.h"
#include "workbench/remote_desktop/vnc_framebuffer_item.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kTurns = 5;
constexpr int kTurnMs = 1000;
constexpr int kWarmUpScreens = 3;
constexpr int kBareMeasuredFrames = 240;
// The bare reader's screen: the root window alternates two colours, so every update is
// the whole screen in Raw.
const QString kRepaintLoop = QStringLiteral("while :; do xsetroot -solid '#c03030'; xsetroot -solid '#3050c0'; done");

// The pictures the x11vnc screen cycles through: photo-like colour fields that differ
// everywhere from one picture to the next. (A whole screen of one colour would travel in
// Tight as one filled rectangle of a few bytes, which no desktop's change of its whole
// screen is.)
std::vector<QImage> changingPictures()
{
    std::vector<QImage> pictures;
    for (int k = 0; k < 4; ++k) {
        QImage picture(kWidth, kHeight, QImage::Format_RGB32);
        std::vector<int> red(kWidth), blue(kWidth + kHeight), green(kHeight);
        for (int x = 0; x < kWidth; ++x)
            red[size_t(x)] = int(128 + 100 * std::sin((x + 37.0 * k) / 90.0));
        for (int y = 0; y < kHeight; ++y)
            green[size_t(y)] = int(128 + 100 * std::sin((y - 23.0 * k) / 70.0));
        for (int d = 0; d < kWidth + kHeight; ++d)
            blue[size_t(d)] = int(128 + 100 * std::sin((d + 51.0 * k) / 130.0));
        quint32 noise = 0x9e3779b9u * quint32(k + 1);
        for (int y = 0; y < kHeight; ++y) {
            auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int grain = int(noise >> 28) - 8;
                row[x] = qRgb(std::clamp(red[size_t(x)] + grain, 0, 255), std::clamp(green[size_t(y)] + grain, 0, 255),
                              std::clamp(blue[size_t(x + y)] + grain, 0, 255));
            }
        }
        pictures.push_back(picture);
    }
    return pictures;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Blocks until events arrive (a timer wakes it at least every 200 ms); spinning would
// take processor time from the viewers and, for the bare reader, count as its own.
void waitForEvents() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

bool waitUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        waitForEvents();
    }
    return true;
}

// What a viewer took in over its turns, in screen pixels and seconds.
struct ViewerTally {
    qint64 pixels = 0;
    double seconds = 0;
    QString error;
    QStringList encodings;

    double screensPerSecond() const { return double(pixels) / (double(kWidth) * kHeight) / seconds; }
};

// One turn of a viewer: once `pixelsSoFar` shows it has taken kWarmUpScreens, what it
// takes in over kTurnMs is added to the tally. False when `running` turned false.
bool measureTurn(ViewerTally &tally, const std::function<qint64()> &pixelsSoFar, const std::function<bool()> &running)
{
    const qint64 warm = qint64(kWarmUpScreens) * kWidth * kHeight;
    if (!waitUntil([&] { return !running() || pixelsSoFar() >= warm; }, 30000) || !running())
        return false;
    const qint64 first = pixelsSoFar();
    QElapsedTimer clock;
    clock.start();
    waitUntil([&] { return !running(); }, kTurnMs);
    tally.pixels += pixelsSoFar() - first;
    tally.seconds += double(clock.nsecsElapsed()) / 1e9;
    return running();
}

// Screen pixels x11vnc has delivered on its connections since `startBytes`, all in Raw
// at 4 bytes a pixel, read from the kernel without touching the connection.
qint64 rawPixelsSince(quint16 serverPort, qint64 startBytes)
{
    return (tcpBytesDelivered(serverPort) - startBytes) / 4;
}

// Waits until the server has no connection left, so a turn counts one viewer alone.
void waitForNoViewer(quint16 serverPort)
{
    waitUntil([&] { return establishedConnectionsTo(serverPort) == 0; }, 10000);
}

// A turn of our client, shown by the view when one is given.
void ourTurn(ViewerTally &tally, quint16 serverPort, VncFramebufferItem *view)
{
    waitForNoViewer(serverPort);
    const qint64 startBytes = tcpBytesDelivered(serverPort);
    RfbClient client(QString(), serverPort);
    if (view)
        view->setClient(&client);
    client.connect();
    if (!measureTurn(
            tally, [&] { return rawPixelsSince(serverPort, startBytes); },
            [&] { return client.state() != RfbConnectionState::Failed; }))
        tally.error = QStringLiteral("our client stopped: ") + client.errorMessage();
    if (view)
        view->setClient(nullptr);
    client.dispose();
}

// TigerVNC's viewer in a window beside ours (a covered window is not drawn).
void startTigerVnc(QProcess &viewer, const QString &display, const QStringList &options, quint16 port)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    viewer.setProcessEnvironment(environment);
    viewer.setProcessChannelMode(QProcess::MergedChannels);
    viewer.start(QStringLiteral("xtigervncviewer"),
                 options
                     + QStringList{QStringLiteral("-geometry"),
                                   QStringLiteral("%1x%2+%3+0").arg(kWidth).arg(kHeight).arg(kWidth + 20),
                                   QStringLiteral("-RemoteResize=0"), QStringLiteral("-AlertOnFatalError=0"),
                                   QStringLiteral("127.0.0.1::%1").arg(port)});
}

void stopProcess(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// TigerVNC's viewer told to use Raw alone, counted like ours.
void tigerVncRawTurn(ViewerTally &tally, quint16 serverPort, const QString &display)
{
    waitForNoViewer(serverPort);
    const qint64 startBytes = tcpBytesDelivered(serverPort);
    QProcess viewer;
    startTigerVnc(viewer, display,
                  {QStringLiteral("-PreferredEncoding=raw"), QStringLiteral("-AutoSelect=0"),
                   QStringLiteral("-FullColor=1")},
                  serverPort);
    if (!measureTurn(
            tally, [&] { return rawPixelsSince(serverPort, startBytes); },
            [&] { return viewer.state() != QProcess::NotRunning; }))
        tally.error = QStringLiteral("TigerVNC's viewer stopped: ") + QString::fromLocal8Bit(viewer.readAll());
    stopProcess(viewer);
}

// TigerVNC's viewer with its own choice of encoding, whose pixels only a reader of the
// protocol can count: it is connected through the counting relay. It asks for the next
// update as soon as one starts, so the relay's hop stays off its critical path.
void tigerVncAutomaticTurn(ViewerTally &tally, quint16 serverPort, const QString &display)
{
    waitForNoViewer(serverPort);
    RfbCountingRelay relay(serverPort);
    QProcess viewer;
    startTigerVnc(viewer, display, {}, relay.port());
    if (!measureTurn(
            tally, [&] { return relay.progress().pixels; },
            [&] { return viewer.state() != QProcess::NotRunning && relay.error().isEmpty(); }))
        tally.error = QStringLiteral("TigerVNC's viewer stopped: ") + relay.error() + u' '
                      + QString::fromLocal8Bit(viewer.readAll());
    for (const QString &encoding : relay.progress().encodings)
        if (!tally.encodings.contains(encoding))
            tally.encodings << encoding;
    stopProcess(viewer);
}

// The bare reader's decode rate against memcpy (see the top), or a negative value.
double bareReaderRatio()
{
    VncServerProcess::Options options;
    options.kind = VncServerProcess::Kind::Xvnc;
    options.screen = QSize(kWidth, kHeight);
    options.clients = {{QStringLiteral("sh"), QStringLiteral("-c"), kRepaintLoop}};
    const QString unavailable = VncServerProcess::unavailableReason(options);
    VncServerProcess server;
    QString error;
    if (!unavailable.isEmpty() || !server.start(options, &error)) {
        std::fprintf(stderr, "bench_remote_desktop_rate: Xvnc: %s\n", qPrintable(unavailable + error));
        return -1;
    }
    RfbCountingRelay relay(server.port());
    RfbClient client(QString(), relay.port());
    int frames = 0;
    QObject::connect(&client, &RfbClient::changed, [&] {
        if (client.hasFrame())
            ++frames;
    });
    client.connect();
    if (!waitUntil([&] { return frames >= 5 || client.state() == RfbConnectionState::Failed; }, 30000) || frames < 5) {
        std::fprintf(stderr, "bench_remote_desktop_rate: no pictures from Xvnc: %s\n",
                     qPrintable(client.errorMessage()));
        return -1;
    }
    // Measured from one picture to another: no bytes of a further update are in
    // flight then, as the client asks for it only after making the picture.
    const int startFrame = frames;
    waitUntil([&] { return frames != startFrame; }, 30000);
    const qint64 startBytes = relay.serverBytes();
    const double startCpu = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    const int firstFrame = frames;
    waitUntil(
        [&] {
            return frames >= firstFrame + kBareMeasuredFrames || client.state() != RfbConnectionState::Connected;
        },
        60000);
    const double cpuSeconds = threadCpuSeconds() - startCpu;
    const double wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    const qint64 decodedBytes = relay.serverBytes() - startBytes;
    const int measuredFrames = frames - firstFrame;
    if (client.state() != RfbConnectionState::Connected || measuredFrames <= 0) {
        std::fprintf(stderr, "bench_remote_desktop_rate: the Xvnc connection ended: %s\n",
                     qPrintable(client.errorMessage()));
        return -1;
    }

    // memcpy of the same number of bytes of the same frames. The frames of the run
    // were distinct memory that came in cold, so the copy rotates through copies of
    // the last frame larger together than the processor's caches.
    const QImage frame = client.frame();
    const size_t frameBytes = size_t(frame.sizeInBytes());
    constexpr int kCopies = 8;
    std::vector<std::vector<uchar>> sources(kCopies), targets(kCopies);
    for (int i = 0; i < kCopies; ++i) {
        sources[size_t(i)].assign(frame.constBits(), frame.constBits() + frameBytes);
        targets[size_t(i)].assign(frameBytes, 0);
    }
    const double copyStart = threadCpuSeconds();
    qint64 copied = 0;
    for (int i = 0; copied < decodedBytes; ++i) {
        std::memcpy(targets[size_t(i % kCopies)].data(), sources[size_t((i + 3) % kCopies)].data(), frameBytes);
        copied += qint64(frameBytes);
    }
    const double copySeconds = threadCpuSeconds() - copyStart;
    volatile uchar sink = targets[0][frameBytes / 2];
    (void)sink;

    const double decodeRate = double(decodedBytes) / cpuSeconds;
    const double copyRate = double(copied) / copySeconds;
    std::printf("bare reader, Xvnc: %d full-screen Raw updates in %.2f s (%.1f per second, %.0f MB/s on the wire)\n",
                measuredFrames, wallSeconds, measuredFrames / wallSeconds, double(decodedBytes) / wallSeconds / 1e6);
    std::printf("bare reader: %.3f s CPU for %.1f MB: %.0f MB/s decoded; memcpy of the same frames: %.0f MB/s\n",
                cpuSeconds, double(decodedBytes) / 1e6, decodeRate / 1e6, copyRate / 1e6);
    return decodeRate / copyRate;
}

} // namespace

int main(int argc, char **argv)
{
    // The viewers draw on one display of this program's own, with room for two whole
    // 1920 × 1080 screens side by side.
    PrivateXDisplay display;
    QString error;
    if (!display.start(QSize(2 * (kWidth + 20), kHeight + 40), &error)) {
        std::fprintf(stderr, "bench_remote_desktop_rate: %s\n", qPrintable(error));
        return 1;
    }
    qputenv("DISPLAY", display.name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QTimer tick;
    tick.start(200);

    const double bareRatio = bareReaderRatio();
    if (bareRatio < 0)
        return 1;

    VncServerProcess::Options options;
    options.kind = VncServerProcess::Kind::X11vnc;
    options.screen = QSize(kWidth, kHeight);
    const QString unavailable = VncServerProcess::unavailableReason(options);
    VncServerProcess server;
    if (!unavailable.isEmpty() || !server.start(options, &error)) {
        std::fprintf(stderr, "bench_remote_desktop_rate: x11vnc: %s\n", qPrintable(unavailable + error));
        return 1;
    }
    XScreenRepainter repainter;
    if (!repainter.start(server.display(), changingPictures(), &error)) {
        std::fprintf(stderr, "bench_remote_desktop_rate: %s\n", qPrintable(error));
        return 1;
    }

    QQuickWindow window;
    window.setGeometry(0, 0, kWidth, kHeight);
    auto *view = new VncFramebufferItem(window.contentItem());
    view->setSize(window.size());
    bool shown = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { shown = true; });
    window.show();
    waitUntil([&] { return shown; }, 10000);

    // x11vnc sizes up the link once, on its first viewer, and paces every later one by
    // it. The first viewer is our client without a view, not counted, which answers at
    // once: the link is taken for the loopback it is, whichever viewer comes next.
    const quint16 port = server.port();
    ViewerTally firstViewer;
    ourTurn(firstViewer, port, nullptr);
    if (!firstViewer.error.isEmpty()) {
        std::fprintf(stderr, "bench_remote_desktop_rate: %s\n", qPrintable(firstViewer.error));
        return 1;
    }
    ViewerTally ours, tigerVncRaw, tigerVncAutomatic;
    for (int turn = 0; turn < kTurns; ++turn) {
        ourTurn(ours, port, view);
        if (ours.error.isEmpty())
            tigerVncRawTurn(tigerVncRaw, port, display.name());
        if (ours.error.isEmpty() && tigerVncRaw.error.isEmpty())
            tigerVncAutomaticTurn(tigerVncAutomatic, port, display.name());
        for (const ViewerTally *tally : {&ours, &tigerVncRaw, &tigerVncAutomatic}) {
            if (!tally->error.isEmpty()) {
                std::fprintf(stderr, "bench_remote_desktop_rate: %s\n", qPrintable(tally->error));
                return 1;
            }
        }
    }

    const double rawRatio = ours.screensPerSecond() / tigerVncRaw.screensPerSecond();
    const double bestRatio = ours.screensPerSecond() / tigerVncAutomatic.screensPerSecond();
    std::printf("x11vnc %dx%d, whole screen changing; full screens per second over %d turns of %.1f s each:\n",
                kWidth, kHeight, kTurns, kTurnMs / 1000.0);
    std::printf("ours (Raw): %.1f\n", ours.screensPerSecond());
    std::printf("TigerVNC's viewer, Raw: %.1f\n", tigerVncRaw.screensPerSecond());
    std::printf("TigerVNC's viewer, its automatic choice (%s): %.1f\n",
                qPrintable(tigerVncAutomatic.encodings.join(QStringLiteral(", "))),
                tigerVncAutomatic.screensPerSecond());
    std::printf("Raw on both: ours / TigerVNC %.3f (bar >= 1.0)\n", rawRatio);
    std::printf("best encoding each (ours Raw, TigerVNC automatic): ours / TigerVNC %.3f (bar >= 1.0)\n", bestRatio);
    std::printf("bare reader: raw decode rate / memcpy rate %.2f (bar 0.30)\n", bareRatio);
    std::printf("ours / TigerVNC's viewer, the lower of the two (bar >= 1.0): %.3f\n", std::min(rawRatio, bestRatio));
    return 0;
}
