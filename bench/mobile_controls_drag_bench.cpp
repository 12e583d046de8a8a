// The phone's arm controls at 390 x 844 over a controller on the scripted gateway, which
// it polls every 900 ms meanwhile (each poll moves the readouts' angles): a finger drags
// the first joint's slider for two seconds, 60 touch moves a second, in each look. For
// every move the wall time from its delivery to the next presented frame (on a display,
// Xvfb under `./dev bench`) is the application's frame for it; the longest of them, in
// the slower look, against one 16.7 ms frame of a 60 Hz screen (bar <= 1).
#include "bench_ui_frame_times.h"
#include "brevian/brevian_gateway_peer.h"
#include "support/coro_test_support.h"
#include "support/quick_item_search.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointingDevice>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kMoves = 120;
constexpr double kMoveSpacingMs = 1000.0 / 60.0;

const char *const kControlsPage = R"(
import QtQuick
import OrvexDeck
Rectangle {
    id: page
    property bool isIOS: false
    property BrevianController arm: null
    color: isIOS ? MobileTheme.ios.secondarySystemBackground : MobileTheme.material.scheme.surface
    MobileProductControlsPanel { anchors.fill: parent; isIOS: page.isIOS; brevianController: page.arm }
}
)";

struct DragFrames {
    std::vector<double> frameMs;
    std::vector<double> uiThreadMs;
    int polls = 0;
    int commands = 0;
};

// Nothing when the page did not show or the arm never answered.
std::optional<DragFrames> dragOnce(bool ios, FakeBrevianGateway &gateway)
{
    auto controller = brevian_peer::controllerFor(gateway);
    if (!spinUntil([&] { return controller->connected(); }, 15000))
        return std::nullopt;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow window;
    window.resize(390, 844);
    QQmlComponent component(&engine);
    component.setData(kControlsPage, QUrl(QStringLiteral("qrc:/MobileControlsDragBench.qml")));
    if (component.isError()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return std::nullopt;
    }
    std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{QStringLiteral("isIOS"), ios}, {QStringLiteral("arm"), QVariant::fromValue<QObject *>(controller.get())}})));
    if (!page)
        return std::nullopt;
    page->setParentItem(window.contentItem());
    page->setSize(window.size());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return std::nullopt;
    QTest::qWait(600);
    QQuickItem *slider = findItem(window.contentItem(), QStringLiteral("mobile-controls-slider-joint1"));
    if (!slider)
        return std::nullopt;

    int swaps = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { ++swaps; });
    const int pollsBefore = int(gateway.requests(QStringLiteral("/state")).size());
    QPointingDevice *touch = QTest::createTouchDevice();
    const QPointF from = slider->mapToScene(QPointF(20, slider->height() / 2));
    const qreal span = slider->width() - 40;
    QTest::touchEvent(&window, touch).press(0, from.toPoint());
    QTest::qWait(50);

    DragFrames result;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= kMoves; ++i) {
        while (clock.nsecsElapsed() / 1e6 < i * kMoveSpacingMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // Back and forth over the track, so the pulse changes with every move.
        const double phase = double(i % 60) / 60.0;
        const double share = phase < 0.5 ? phase * 2 : 2 - phase * 2;
        const int before = swaps;
        const double start = clock.nsecsElapsed() / 1e6;
        const double cpuStart = bench_ui_frame_times::threadCpuMs();
        QTest::touchEvent(&window, touch).move(0, (from + QPointF(span * share, 0)).toPoint());
        while (swaps == before && clock.nsecsElapsed() / 1e6 - start < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        result.frameMs.push_back(clock.nsecsElapsed() / 1e6 - start);
        result.uiThreadMs.push_back(bench_ui_frame_times::threadCpuMs() - cpuStart);
    }
    QTest::touchEvent(&window, touch).release(0, from.toPoint());
    QTest::qWait(400);
    result.polls = int(gateway.requests(QStringLiteral("/state")).size()) - pollsBefore;
    result.commands = int(gateway.requests(QStringLiteral("/command")).size());
    page.reset();
    controller->dispose();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);

    double worst = 0;
    for (const bool ios : {true, false}) {
        const char *look = ios ? "iOS" : "Android";
        FakeBrevianGateway gateway;
        if (!gateway.start()) {
            std::fprintf(stderr, "the gateway stand-in did not start\n");
            return 1;
        }
        const std::optional<DragFrames> drag = dragOnce(ios, gateway);
        if (!drag) {
            std::fprintf(stderr, "the %s-look arm controls did not show a connected arm\n", look);
            return 1;
        }
        const double longest = bench_ui_frame_times::percentile(drag->frameMs, 100);
        worst = std::max(worst, longest);
        std::printf("%s look, %d touch moves over 2 s at 390 x 844, %d polls, %d moves sent: frame per touch move "
                    "p50 %.2f ms, p99 %.2f ms, longest %.2f ms; UI thread per move p50 %.2f ms, max %.2f ms\n",
                    look, kMoves, drag->polls, drag->commands, bench_ui_frame_times::percentile(drag->frameMs, 50),
                    bench_ui_frame_times::percentile(drag->frameMs, 99), longest,
                    bench_ui_frame_times::percentile(drag->uiThreadMs, 50),
                    bench_ui_frame_times::percentile(drag->uiThreadMs, 100));
    }
    std::printf("ratio (longest frame of a touch move, slower look / 16.7 ms frame, bar <= 1): %.3f\n",
                worst / bench_ui_frame_times::kFrameMs);
    return 0;
}
