// One reachability pass of My Devices over three fake robots on loopback addresses (a
// real robot, a simulator, one refusing its default login: real sshd, "/state" service),
// as a ratio to the slowest of the three robots' probes measured alone in the same run.
// The discovery replies are handed in at once, so the pass measures its probes, which
// run concurrently: the ratio stays near 1 (a pass probing one robot after another
// would approach 3).
#include "hub/robot_fleet_rig.h"
#include "support/coro_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The fleet's discovery replies, all in the first snapshot of every scan.
class ReplayDiscoverer : public TargetedStreamingDeviceDiscoverer {
public:
    explicit ReplayDiscoverer(QList<DiscoveredDevice> devices) : devices_(std::move(devices)) {}
    std::shared_ptr<DiscoveredDeviceStream> discoverTargetsStream(QList<QHostAddress>) override
    {
        auto stream = std::make_shared<DiscoveredDeviceStream>();
        stream->add(devices_);
        stream->close();
        return stream;
    }

private:
    QList<DiscoveredDevice> devices_;
};

QCoro::Task<> timeProbe(SavedDevice device, SavedDeviceReachabilityServices services, qint64 *elapsedMs)
{
    QElapsedTimer timer;
    timer.start();
    auto probing = services.savedDeviceProbe(std::move(device));
    co_await probing;
    *elapsedMs = timer.elapsed();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RobotFleetRig rig;
    if (!rig.start()) {
        std::fprintf(stderr, "the fake robots did not start: %s\n", qPrintable(rig.fleet().error()));
        return 1;
    }
    const QList<SavedDevice> saved = rig.savedDevices(true);
    QList<DiscoveredDevice> replies;
    for (const SavedDevice &device : saved)
        replies.append(DiscoveredDevice{device.productType, device.serial, QHostAddress(device.host), device.port,
                                        QDateTime::currentDateTime(), false});
    const auto services = rig.services(std::make_shared<ReplayDiscoverer>(replies));

    constexpr int kRounds = 7;
    std::vector<double> slowestAlone;
    std::vector<double> passes;
    for (int round = 0; round <= kRounds; ++round) {
        qint64 slowest = 0;
        for (const SavedDevice &device : saved) {
            qint64 elapsed = -1;
            timeProbe(device, services, &elapsed);
            spinUntil([&] { return elapsed >= 0; }, 30000);
            slowest = std::max(slowest, elapsed);
        }
        SavedDeviceReachability prober(services, SavedDeviceReachabilityOptions{},
                                       std::make_shared<MyDevicesProbeCache>());
        QElapsedTimer timer;
        timer.start();
        prober.setDevices(saved);
        spinUntil([&] { return !prober.isProbing(); }, 30000);
        const qint64 pass = timer.elapsed();
        prober.close();
        for (const SavedDevice &device : saved)
            if (prober.reachOf(device.id) != SavedDeviceReach::Online) {
                std::fprintf(stderr, "%s was not found online\n", qPrintable(device.id));
                return 1;
            }
        if (round == 0)
            continue; // warm-up: known hosts recorded, threads started
        slowestAlone.push_back(double(slowest));
        passes.push_back(double(pass));
        std::printf("round %d: pass %lld ms, slowest robot alone %lld ms\n", round, qlonglong(pass), qlonglong(slowest));
    }
    const double ratio = median(passes) / std::max(1.0, median(slowestAlone));
    std::printf("reachability pass over 3 robots / slowest single robot probe: %.2f (bar <= 1.5)\n", ratio);
    return 0;
}
