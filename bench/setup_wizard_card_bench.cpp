// The setup wizard's scan step in a fixed-size window: from a device's first discovery
// reply to the first frame that shows its card, counted in frames, median over 50
// replies (each the first reply of a fresh scan). Prints the median as a ratio to the
// 3-frame bar.
#include "bench_median.h"
#include "hand_fed_discovery.h"
#include "hub/setup_wizard/setup_wizard_view_driver.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ORVEXDECK_TEST_RUNNER", "true");
    QGuiApplication app(argc, argv);

    SetupWizardRig rig;
    auto discoverer = std::make_shared<HandFedDiscoverer>();
    rig.services.discoverer = discoverer;
    rig.services.clock = HubClock::system();
    WizardViewDriver view(rig);
    JetsonSetupController *wizard = view.load(QSize(1280, 820));
    if (!wizard)
        return 1;
    rig.toScanStep(*wizard);
    spinFramesFor(view.window(), 400);

    std::vector<double> frames;
    for (int reply = 0; reply < 51; ++reply) {
        // A fresh scan step: leave it and come back, then let its cross-fade settle.
        wizard->previousStep();
        spinFramesFor(view.window(), 400);
        const size_t runsBefore = discoverer->streams.size();
        wizard->handlePrimaryAction();
        spinFramesFor(view.window(), 400);
        if (discoverer->streams.size() <= runsBefore) {
            std::fprintf(stderr, "the scan step did not start a run (step %d, runs %zu then %zu)\n", wizard->stepIndex(),
                         runsBefore, discoverer->streams.size());
            return 1;
        }
        const QString serial = QStringLiteral("S") + QString::number(reply);
        const QString key = QStringLiteral("jetson-device-") + serial + QStringLiteral("-10.0.0.5");
        int swapped = 0;
        int drawnAt = -1;
        auto connection = QObject::connect(&view.window(), &QQuickWindow::frameSwapped, &view.window(), [&] {
            ++swapped;
            if (drawnAt < 0 && view.shown(key))
                drawnAt = swapped;
        });
        discoverer->streams.back()->add({robotAt(serial, QStringLiteral("10.0.0.5"))});
        QElapsedTimer limit;
        limit.start();
        while (drawnAt < 0 && limit.elapsed() < 10000) {
            view.window().requestUpdate();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QObject::disconnect(connection);
        discoverer->streams.back()->close();
        if (drawnAt < 0) {
            std::fprintf(stderr, "the card of reply %d was never drawn\n", reply);
            return 1;
        }
        if (reply > 0) // the first one also compiles the card's views
            frames.push_back(drawnAt);
    }
    const double medianFrames = median(frames);
    std::printf("%zu replies: median %.0f frames from the first reply to the card drawn\n", frames.size(),
                medianFrames);
    std::printf("ratio %.2f (median frames / 3-frame bar)\n", medianFrames / 3.0);
    return 0;
}
