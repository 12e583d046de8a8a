// The setup wizard's scan step in a fixed-size window: from a device's first discovery
// reply to the first frame that shows its card, counted in frames, median over 50
// replies (each the first reply of a fresh scan). Prints the median as a ratio to the
// 3-frame bar.
#include "bench_median.h"
#include "hub/setup_wizard/setup_wizard_view_driver.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

// Hands out streams the benchmark feeds by hand; a run ends only when told.
class HandFedDiscoverer : public DeviceDiscoverer {
public:
    std::vector<std::shared_ptr<DiscoveredDeviceStream>> streams;
    std::shared_ptr<DiscoveredDeviceStream> discoverStream() override
    {
        streams.push_back(std::make_shared<DiscoveredDeviceStream>());
        return streams.back();
    }
    QCoro::Task<QList<DiscoveredDevice>> discoverTargets(QList<QHostAddress>) override { co_return {}; }
    std::shared_ptr<DiscoveredDeviceStream> discoverTargetsStream(QList<QHostAddress>) override
    {
        return discoverStream();
    }
};

// Keeps frames coming for a while (the step cross-fade takes 250 ms).
void spinFor(QQuickWindow &window, int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms) {
        window.requestUpdate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

} // namespace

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
    spinFor(view.window(), 400);

    std::vector<double> frames;
    for (int reply = 0; reply < 51; ++reply) {
        // A fresh scan step: leave it and come back, then let its cross-fade settle.
        wizard->previousStep();
        spinFor(view.window(), 400);
        const size_t runsBefore = discoverer->streams.size();
        wizard->handlePrimaryAction();
        spinFor(view.window(), 400);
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
