// One presence refresh of the phone's products tab over 10 saved robots on loopback
// addresses — 3 answering discovery, 3 reachable only over SSH (their discovery replies
// name other devices), 4 absent — as a ratio to the slowest single device's check
// measured alone against the same robots in the same run (medians of 3). The refresh
// checks every device at once, so it costs about the slowest check (bar <= 1.2); checking
// one after another would cost the sum, about 10 times as much. Discovery scans last
// 600 ms here instead of the phone's 5 s, so a run stays short; the shape is the same.
#include "mobile/devices/mobile_devices_controller.h"
#include "mobile/devices/mobile_saved_device_check.h"

#include "bench_median.h"
#include "device_setup/discovery/system_udp_device_discoverer.h"
#include "device_setup/login/device_ssh_credentials.h"
#include "device_setup/login/device_ssh_session.h"
#include "device_tools/ssh/ssh_known_hosts.h"
#include "device_setup/login/simulator_probe.h"
#include "fixtures/robot_fleet/fake_robot_fleet.h"
#include "hub/saved_robot_probe.h"
#include "support/await_task.h"
#include "support/coro_test_support.h"
#include "support/sshd_rig_connector.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr std::chrono::milliseconds kScan{600};

SavedDevice savedRobot(const QString &productType, const QString &serial, const QString &host)
{
    return SavedDevice{productType + QLatin1Char(':') + serial, QString::fromLatin1(MobileDevicesController::kSeries),
                       productType, serial, host, 22, QStringLiteral("-"), QDateTime::currentDateTime()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    FakeRobotFleet fleet;
    QList<FakeRobotFleet::Robot> robots;
    for (int i = 0; i < 6; ++i)
        robots.append({QStringLiteral("127.0.0.%1").arg(i + 2), QStringLiteral("JETSON_%1").arg(QChar(u'A' + i)),
                       QStringLiteral("SN%1").arg(i), false});
    if (!fleet.start(robots)) {
        std::fprintf(stderr, "the fake robots did not start: %s\n", qPrintable(fleet.error()));
        return 1;
    }

    // Each robot's own login as its family's default.
    QHash<QString, DeviceSshCredentials> logins;
    for (int i = 0; i < 6; ++i)
        logins.insert(fleet.robot(i).productType, DeviceSshCredentials{fleet.sshd(i).user(), fleet.sshd(i).password()});
    auto connector = std::make_shared<SystemDeviceSshConnector>(
        DeviceSshCredentialStore::builtIn().withOverrides(logins),
        std::make_shared<SshdRigConnector>(std::make_shared<SshKnownHosts>(folder.filePath(QStringLiteral("known_hosts.json")))),
        fleet.sshPort(), std::chrono::milliseconds(2000));
    const int statePort = fleet.statePort();

    DeviceDiscoveryScanConfig scan;
    scan.probe = FakeRobotFleet::kProbeText;
    scan.port = fleet.discoveryPort();
    scan.scanDuration = kScan;
    scan.sweepStartDelay = std::chrono::hours(1);
    // The phone's network: the six robots' addresses stand in for its broadcast.
    scan.broadcastTargets = []() -> QCoro::Task<QStringList> {
        QStringList hosts;
        for (int i = 0; i < 6; ++i)
            hosts.append(QStringLiteral("127.0.0.%1").arg(i + 2));
        co_return hosts;
    };
    MobileDeviceCheckServices checks;
    checks.discoverer = std::make_shared<SystemUdpDeviceDiscoverer>(scan);
    checks.clock = HubClock::system();
    checks.probe = [connector, statePort](SavedDevice device) {
        return probeSavedRobot(std::move(device), connector,
                               [statePort](QString host) { return probeIsSimulator(std::move(host), statePort); },
                               std::chrono::milliseconds(2000));
    };

    QList<SavedDevice> saved;
    for (int i = 0; i < 3; ++i)
        saved.append(savedRobot(fleet.robot(i).productType, fleet.robot(i).serial, fleet.robot(i).address));
    // Found by their login only: discovery there answers with another serial.
    for (int i = 3; i < 6; ++i)
        saved.append(savedRobot(fleet.robot(i).productType, QStringLiteral("OTHER%1").arg(i), fleet.robot(i).address));
    for (int i = 0; i < 4; ++i)
        saved.append(savedRobot(QStringLiteral("JETSON_Z"), QStringLiteral("GONE%1").arg(i), QStringLiteral("127.0.0.%1").arg(40 + i)));

    MobileDevicesServices services;
    services.clock = HubClock::system();
    services.check = [checks](SavedDevice device) { return checkMobileSavedDevice(std::move(device), checks); };
    MobileDevicesController devices(services, nullptr);
    devices.setSavedDevices(saved);

    std::vector<double> slowestAlone, refreshes;
    for (int run = 0; run < 3; ++run) {
        double slowest = 0;
        int online = 0;
        for (const SavedDevice &device : saved) {
            QElapsedTimer clock;
            clock.start();
            online += awaitTask(checkMobileSavedDevice(device, checks), 60000) ? 1 : 0;
            slowest = std::max(slowest, clock.nsecsElapsed() / 1e6);
        }
        if (online != 6) {
            std::fprintf(stderr, "%d devices answered alone instead of 6\n", online);
            return 1;
        }
        slowestAlone.push_back(slowest);

        QElapsedTimer clock;
        clock.start();
        awaitTask(devices.refreshPresence(saved), 60000);
        refreshes.push_back(clock.nsecsElapsed() / 1e6);
        int shownOnline = 0;
        for (const SavedDevice &device : saved)
            shownOnline += devices.presenceOf(device) == MobileDevicePresence::Online ? 1 : 0;
        if (shownOnline != 6) {
            std::fprintf(stderr, "the refresh showed %d devices online instead of 6\n", shownOnline);
            return 1;
        }
    }
    std::printf("slowest single check alone: %.1f ms, refresh of all 10: %.1f ms\n", median(slowestAlone),
                median(refreshes));
    std::printf("presence refresh of 10 devices / slowest single check alone: %.3f (bar <= 1.2)\n",
                median(refreshes) / median(slowestAlone));
    return 0;
}
