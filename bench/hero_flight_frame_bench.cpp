// The hub's hero flight into a workbench and back in a fixed-size window: the time the
// application spends on each frame during the flights (scene sync and render, without
// the swap, which waits on the display), median over 20 flights each way. Prints the
// median as a ratio to a 16.7 ms frame.
#include "bench_median.h"
#include "hub/hub_view_driver.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ORVEXDECK_TEST_RUNNER", "true");
    QGuiApplication app(argc, argv);

    HubRig rig;
    rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", "10.0.0.5"),
                                                                 robot("r2", "S2", "10.0.0.6")};
    rig.reachableHosts = {QStringLiteral("10.0.0.5"), QStringLiteral("10.0.0.6")};
    answerDiscovery(rig, {foundDevice("JETSON_NANO", "S1", "10.0.0.5"), foundDevice("JETSON_NANO", "S2", "10.0.0.6")});
    auto hub = rig.start(false);
    HubViewDriver view(rig);
    view.load(hub.get(), QSize(1280, 820));
    if (!rig.clock->runUntil([&] { return !hub->probing() && cardOf(*hub, QStringLiteral("r1")).value("reach") == "online"; })) {
        std::fprintf(stderr, "the saved robots were never found reachable (%s, probing %d)\n", qPrintable(cardOf(*hub, QStringLiteral("r1")).value("reach").toString()), int(hub->probing()));
        return 1;
    }
    QQuickWindow &window = view.window();

    // Sync and render of each frame, measured on the thread that does them.
    QElapsedTimer clock;
    clock.start();
    qint64 frameStart = -1;
    bool measuring = false;
    std::vector<double> frameMs;
    QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &window,
                     [&] { frameStart = clock.nsecsElapsed(); }, Qt::DirectConnection);
    QObject::connect(&window, &QQuickWindow::afterRendering, &window, [&] {
        if (measuring && frameStart >= 0)
            frameMs.push_back((clock.nsecsElapsed() - frameStart) / 1e6);
        frameStart = -1;
    }, Qt::DirectConnection);

    const auto runWhile = [&](const std::function<bool()> &busy) {
        QElapsedTimer limit;
        limit.start();
        while (busy() && limit.elapsed() < 10000) {
            window.requestUpdate();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return !busy();
    };

    int flights = 0;
    for (int round = 0; round < 21; ++round) {
        const QString id = hub->cards().constFirst().toMap().value("id").toString();
        const QString tap = QStringLiteral("my-device-tap-") + id;
        rig.clock->runUntil([&] { return cardOf(*hub, id).value("canConnect").toBool(); });
        runWhile([&] { return !view.shown(tap); });
        measuring = round > 0; // the first round also compiles the views
        view.tap(tap);
        if (!runWhile([&] { return !hub->inWorkbench() || hub->heroTransitionRunning(); })) {
            std::fprintf(stderr, "the flight into the workbench did not end (round %d)\n", round);
            return 1;
        }
        view.tap(QStringLiteral("built-view-back"));
        if (!runWhile([&] { return hub->inWorkbench(); })) {
            std::fprintf(stderr, "the flight back did not end (round %d)\n", round);
            return 1;
        }
        measuring = false;
        flights += round > 0 ? 2 : 0;
        rig.clock->settle();
    }
    if (frameMs.empty()) {
        std::fprintf(stderr, "no frame was drawn during the flights\n");
        return 1;
    }
    const double medianMs = median(frameMs);
    std::printf("%d flights, %zu frames: median %.2f ms of sync and render per frame\n", flights, frameMs.size(),
                medianMs);
    std::printf("ratio %.3f (median frame work / 16.7 ms frame)\n", medianMs / 16.7);
    hub->close();
    rig.clock->settle();
    return 0;
}
