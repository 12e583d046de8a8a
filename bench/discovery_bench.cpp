// Time from scan start to the first device found and to all 50 responders found, as
// ratios to the 6 s scan window, measured inside a private network namespace with 50
// responders spread over two /24 subnets and a /22.
#include "device_setup/discovery/system_udp_device_discoverer.h"
#include "support/discovery_test_network.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <vector>

// Reruns itself inside a private network namespace unless it is already in one, relaying the inner
// run's output and exit code. Inside, it sets up the subnets, starts 50 responders and only then
// starts the clock and the discovery stream. The stream's snapshots give the time of the first
// device and of the full set, and each is divided by the scan window.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!DiscoveryTestNamespace::inside()) {
        const DiscoveryTestNamespace::Outcome outcome = DiscoveryTestNamespace::rerunInside({});
        // A machine that cannot provide a namespace counts as a skip, with exit code 0, not as a
        // failure.
        if (!outcome.available) {
            std::printf("discovery benchmark skipped: %s\n", qPrintable(outcome.reason));
            return 0;
        }
        std::fputs(outcome.output.toUtf8().constData(), stdout);
        return outcome.exitCode;
    }

    DiscoveryTestNetwork network;
    if (const auto error = network.setUp(DiscoveryTestNetwork::standardSubnets())) {
        std::fprintf(stderr, "network setup failed: %s\n", qPrintable(*error));
        return 1;
    }
    constexpr int kDevices = 50;
    std::vector<std::unique_ptr<DiscoveryFarProcess>> responders;
    for (int i = 0; i < kDevices; ++i) {
        const QString address = i < 17 ? QStringLiteral("10.31.1.%1").arg(100 + i)
                                : i < 34 ? QStringLiteral("10.31.2.%1").arg(100 + i)
                                         : QStringLiteral("10.32.1.%1").arg(100 + i);
        responders.push_back(network.startResponders({{address, QStringLiteral("BENCH_BOT:%1").arg(i, 3, 10, QLatin1Char('0'))}}));
    }

    SystemUdpDeviceDiscoverer discoverer;
    const double window = double(SystemUdpDeviceDiscoverer::kDefaultScanDuration.count());
    QElapsedTimer clock;
    clock.start();
    auto stream = discoverer.discoverStream();
    qint64 firstMs = -1;
    qint64 allMs = -1;
    bool done = false;
    stream->listen(
        [&](const QList<DiscoveredDevice> &snapshot) {
            if (firstMs < 0 && !snapshot.isEmpty())
                firstMs = clock.elapsed();
            if (allMs < 0 && snapshot.size() >= kDevices)
                allMs = clock.elapsed();
        },
        [&] { done = true; });
    // The callbacks hold references to the locals above, so main keeps pumping events here until
    // the stream reports its end.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    // A mark never reached stays at -1 and is reported as 99, far over either bar. Reaching it 600
    // ms into a 6000 ms window gives 0.1.
    const double firstRatio = firstMs < 0 ? 99.0 : double(firstMs) / window;
    const double allRatio = allMs < 0 ? 99.0 : double(allMs) / window;
    std::printf("first device found after %lld ms, all %d after %lld ms of a %.0f ms scan window\n", firstMs, kDevices,
                allMs, window);
    std::printf("first-device ratio %.4f (bar <= 0.1), all-found ratio %.4f (bar <= 1.0)\n", firstRatio, allRatio);
    return 0;
}
