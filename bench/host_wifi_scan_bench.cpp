// "orvexdeck/wifi" overhead: request to answer through the channel (authorised, real
// timers and worker) with a Wi-Fi client whose blocking scan takes 200 ms, against
// calling the same scan directly, in the same run. Last line: the ratio (bar <= 1.05).
#include "bench_median.h"
#include "host/qt_host_task_scheduler.h"
#include "host/wifi_location_authorizer.h"
#include "host/wifi_network_records.h"
#include "host/wifi_scan_channel.h"
#include "host_channels/method_channel.h"
#include "runner/host/fake_wifi_services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <vector>

namespace {

// An odd number of runs leaves one middle value for the median, so a single slow run on a busy
// machine does not shift the result.
constexpr int kRuns = 15;

// The middle run: steadier than the mean on a shared machine.
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);

    QtHostTaskScheduler scheduler;
    FakeLocationAuthorization authorization(LocationAuthorizationStatus::authorizedWhenInUse);
    WifiLocationAuthorizer authorizer(authorization, scheduler);
    auto wifi = std::make_shared<FakeWifiInterfaceClient>();
    wifi->interface = WifiInterfaceReading{QStringLiteral("Home"), -55, true};
    QList<WifiScannedNetwork> networks;
    // Forty records share 30 names: net-0 to net-9 come twice, first at -40 to -49 and again at
    // -70 to -79. With ZQ-arm-01 that makes 31 distinct names.
    for (int i = 0; i < 40; ++i)
        networks.append({QStringLiteral("net-%1").arg(i % 30), -40 - i, i % 3 == 0});
    networks.append({QStringLiteral("ZQ-arm-01"), -70, true});
    wifi->scanResult = networks;
    // Both sides pay these 200 ms, so the bar of 1.05 leaves about 10 ms for what the channel
    // adds.
    wifi->scanDuration = std::chrono::milliseconds(200);
    MethodChannelRegistry channels;
    // The channel gets plain pointers to the authorizer and the scheduler, which are declared
    // before the registry and so outlive it.
    registerWifiScannerChannel(channels, {wifi, &authorizer, &scheduler});

    std::vector<double> throughChannel, direct;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        // waitFor runs an event loop until the task ends, so the timers and the worker's answer
        // can be delivered while this thread waits.
        const MethodCallResult result =
            QCoro::waitFor(channels.invoke(OrvexChannels::wifi, QStringLiteral("scanWifiNetworks")));
        throughChannel.push_back(timer.nsecsElapsed() / 1e6);
        // Checked after the time is recorded, so the check costs the channel nothing. The 32 are
        // the 31 scanned names plus Home, the current network.
        if (result.value.toList().size() != 32) {
            out << "host Wi-Fi benchmark: the channel answered " << result.value.toList().size()
                << " networks, 32 expected" << Qt::endl;
            return 1;
        }

        timer.restart();
        // Runs on this thread with no event loop or worker, which makes it the floor the channel
        // is compared with.
        const QVariantList scanned = scanWifiNetworks(*wifi);
        direct.push_back(timer.nsecsElapsed() / 1e6);
        out << QStringLiteral("run %1: channel %2 ms, direct scan %3 ms (%4 networks)")
                   .arg(run + 1)
                   .arg(throughChannel.back(), 0, 'f', 2)
                   .arg(direct.back(), 0, 'f', 2)
                   .arg(scanned.size())
            << Qt::endl;
    }
    // Medians of 204 ms and 200 ms, for example, give 1.02.
    const double ratio = median(throughChannel) / median(direct);
    out << QStringLiteral("median: channel %1 ms, direct scan %2 ms")
               .arg(median(throughChannel), 0, 'f', 2)
               .arg(median(direct), 0, 'f', 2)
        << Qt::endl;
    out << QStringLiteral("host Wi-Fi scan ratio (request to answer / direct blocking scan): %1 (bar <= 1.05)")
               .arg(ratio, 0, 'f', 3)
        << Qt::endl;
    return 0;
}
