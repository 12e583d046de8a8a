#pragma once

#include "device_setup/discovery/device_discoverer.h"
#include "device_setup/discovery/device_discovery_scan.h"
#include "device_setup/discovery/device_discovery_settings.h"

#include <chrono>

// Finds the maker's robots by UDP: the probe text goes to the broadcast addresses of the
// host's networks and to direct targets every 350 ms for the scan window, the host's
// subnets are swept when nothing answers quickly, and the replies ("<type>:<serial>")
// are merged into one sorted list. Each call runs a scan of its own; scans may overlap.
class SystemUdpDeviceDiscoverer : public DeviceDiscoverer {
public:
    static constexpr std::chrono::milliseconds kDefaultScanDuration{6000};

    // Probe text and port from the environment, the built-in target providers.
    explicit SystemUdpDeviceDiscoverer(std::chrono::milliseconds scanDuration = kDefaultScanDuration);
    // Everything given (tests inject their own target providers).
    explicit SystemUdpDeviceDiscoverer(DeviceDiscoveryScanConfig config);

    std::shared_ptr<DiscoveredDeviceStream> discoverStream() override;
    QCoro::Task<QList<DiscoveredDevice>> discoverTargets(QList<QHostAddress> targets) override;
    std::shared_ptr<DiscoveredDeviceStream> discoverTargetsStream(QList<QHostAddress> targets) override;

    const DeviceDiscoveryScanConfig &config() const { return config_; }

    // The scan configuration of the environment's settings and the built-in providers.
    static DeviceDiscoveryScanConfig defaultConfig(std::chrono::milliseconds scanDuration = kDefaultScanDuration);

private:
    std::shared_ptr<DiscoveredDeviceStream> startStream(QList<QHostAddress> targets);

    DeviceDiscoveryScanConfig config_;
};
