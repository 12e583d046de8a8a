/*
 * Configures UDP discovery scans and starts them, either as one awaited list or as a stream that
 * fills while the scan runs. The config is set at construction and each scan only reads it. Both
 * stream methods go through startStream, which creates the stream, hands it to feedStream and
 * returns it without waiting for the scan; feedStream adds snapshots as they come and closes the
 * stream last.
 */
#include "device_setup/discovery/system_udp_device_discoverer.h"

#include "device_setup/discovery/device_discovery_targets.h"

namespace {

QCoro::Task<QStringList> sweepTargetsWithDefaultLimits() { return defaultDeviceDiscoverySweepTargets(1024, 4096); }

// Runs the scan behind a stream and closes the stream when the scan ends.
QCoro::Task<> feedStream(DeviceDiscoveryScanConfig config, QList<QHostAddress> targets,
                         std::shared_ptr<DiscoveredDeviceStream> stream)
{
    auto scanning = DeviceDiscoveryScan::run(std::move(config), std::move(targets),
                                             [stream](const QList<DiscoveredDevice> &snapshot) { stream->add(snapshot); });
    co_await scanning;
    stream->close();
}

} // namespace

SystemUdpDeviceDiscoverer::SystemUdpDeviceDiscoverer(std::chrono::milliseconds scanDuration)
    : config_(defaultConfig(scanDuration))
{
}

SystemUdpDeviceDiscoverer::SystemUdpDeviceDiscoverer(DeviceDiscoveryScanConfig config) : config_(std::move(config)) {}

DeviceDiscoveryScanConfig SystemUdpDeviceDiscoverer::defaultConfig(std::chrono::milliseconds scanDuration)
{
    const DeviceDiscoverySettings settings = DeviceDiscoverySettings::fromEnvironment();
    DeviceDiscoveryScanConfig config;
    config.probe = settings.probeText.toUtf8();
    // The port must already lie within 0 to 65535: the cast keeps the low 16 bits, so 65537 would
    // become 1.
    config.port = quint16(settings.port);
    config.scanDuration = scanDuration;
    config.broadcastTargets = defaultDeviceDiscoveryTargets;
    config.directTargets = defaultDeviceDiscoveryDirectTargets;
    config.sweepTargets = sweepTargetsWithDefaultLimits;
    return config;
}

std::shared_ptr<DiscoveredDeviceStream> SystemUdpDeviceDiscoverer::discoverStream() { return startStream({}); }

QCoro::Task<QList<DiscoveredDevice>> SystemUdpDeviceDiscoverer::discoverTargets(QList<QHostAddress> targets)
{
    return DeviceDiscoveryScan::run(config_, std::move(targets), {});
}

std::shared_ptr<DiscoveredDeviceStream> SystemUdpDeviceDiscoverer::discoverTargetsStream(QList<QHostAddress> targets)
{
    return startStream(std::move(targets));
}

std::shared_ptr<DiscoveredDeviceStream> SystemUdpDeviceDiscoverer::startStream(QList<QHostAddress> targets)
{
    auto stream = std::make_shared<DiscoveredDeviceStream>();
    // The dropped QCoro task keeps running. It holds its own copies of the config and the stream
    // pointer, so the scan does not read config_ of this object after the call.
    feedStream(config_, std::move(targets), stream);
    return stream;
}
