#pragma once

#include "device_setup/discovery/system_udp_device_discoverer.h"
#include "device_setup/login/device_ssh_session.h"
#include "device_setup/login/simulator_probe.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "fixtures/robot_fleet/fake_robot_fleet.h"
#include "support/tcp_connection_count.h"
#include "hub/saved_device_reachability.h"
#include "hub/saved_robot_probe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include "support/sshd_rig_connector.h"

// Three robots on loopback: a real one that moved from its saved address to 127.0.0.2,
// a simulator on "this computer" at 127.0.0.3, and one at 127.0.0.4 whose default login
// is refused. My Devices' real probes run against them.
class RobotFleetRig {
public:
    static constexpr int kMoved = 0;
    static constexpr int kSimulator = 1;
    static constexpr int kLocked = 2;

    bool start()
    {
        if (!dir_.isValid())
            return false;
        return fleet_.start({{QStringLiteral("127.0.0.2"), QStringLiteral("JETSON_NANO"), QStringLiteral("MOVED1"), false},
                             {QStringLiteral("127.0.0.3"), QStringLiteral("JETSON_ORIN"), QStringLiteral("SIM2"), true},
                             {QStringLiteral("127.0.0.4"), QStringLiteral("RPI_4"), QStringLiteral("LOCKED3"), false}});
    }
    const FakeRobotFleet &fleet() const { return fleet_; }
    FakeRobotFleet &fleet() { return fleet_; }

    // The robots as the account lists them; the moved one at its old address unless
    // savedAtCurrentAddress.
    QList<SavedDevice> savedDevices(bool savedAtCurrentAddress = false) const
    {
        QList<SavedDevice> devices;
        for (int i = 0; i < 3; ++i) {
            const auto &robot = fleet_.robot(i);
            const QString host = i == kMoved && !savedAtCurrentAddress ? QStringLiteral("127.0.0.9") : robot.address;
            devices.append(SavedDevice{QStringLiteral("jetson-raspberry-pi:") + robot.serial,
                                       QStringLiteral("jetson-raspberry-pi"), robot.productType, robot.serial, host,
                                       int(fleet_.discoveryPort()), QStringLiteral("-"), QDateTime::currentDateTime()});
        }
        return devices;
    }

    // The family logins: right for the first two robots, wrong for the locked one.
    std::shared_ptr<DeviceSshConnector> connector(std::chrono::milliseconds timeout = std::chrono::seconds(4)) const
    {
        QHash<QString, DeviceSshCredentials> logins;
        for (int i = 0; i < 3; ++i)
            logins.insert(fleet_.robot(i).productType,
                          DeviceSshCredentials{fleet_.sshd(i).user(),
                                               i == kLocked ? QStringLiteral("not-the-password") : fleet_.sshd(i).password()});
        const auto store = DeviceSshCredentialStore::builtIn().withOverrides(logins);
        auto ssh = std::make_shared<SshdRigConnector>(
            std::make_shared<SshKnownHosts>(dir_.filePath(QStringLiteral("known_hosts.json"))));
        return std::make_shared<SystemDeviceSshConnector>(store, ssh, fleet_.sshPort(), timeout);
    }

    // The UDP discoverer, its broadcast standing in for the three loopback addresses
    // (nothing leaves this machine); 127.0.0.3 counts as one of this computer's own.
    std::shared_ptr<SystemUdpDeviceDiscoverer> discoverer(std::chrono::milliseconds scan) const
    {
        DeviceDiscoveryScanConfig config;
        config.probe = FakeRobotFleet::kProbeText;
        config.port = fleet_.discoveryPort();
        config.scanDuration = scan;
        config.sweepStartDelay = std::chrono::hours(1);
        config.broadcastTargets = []() -> QCoro::Task<QStringList> {
            co_return QStringList{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.4")};
        };
        config.directTargets = []() -> QCoro::Task<QStringList> { co_return QStringList{QStringLiteral("127.0.0.3")}; };
        return std::make_shared<SystemUdpDeviceDiscoverer>(config);
    }

    SavedDeviceReachabilityServices services(std::shared_ptr<TargetedStreamingDeviceDiscoverer> discoverer) const
    {
        const int statePort = fleet_.statePort();
        auto simulatorProbe = [statePort](QString host) {
            return probeIsSimulator(std::move(host), statePort, std::chrono::milliseconds(1500));
        };
        auto login = connector();
        SavedDeviceReachabilityServices services;
        services.discoverer = std::move(discoverer);
        services.simulatorProbe = simulatorProbe;
        services.savedDeviceProbe = [login, simulatorProbe](SavedDevice device) {
            return probeSavedRobot(std::move(device), login, simulatorProbe);
        };
        return services;
    }

    // Failed password attempts the robot's sshd has logged.
    int failedLogins(int robot) const { return fleet_.sshd(robot).log().count(QStringLiteral("Failed password")); }

private:
    QTemporaryDir dir_;
    FakeRobotFleet fleet_;
};

// Open descriptors of this process.
inline int openFileDescriptors() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size()); }

