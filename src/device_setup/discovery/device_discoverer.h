#pragma once

#include "device_setup/discovery/discovered_device.h"
#include "device_setup/discovery/discovered_device_stream.h"

#include <QHostAddress>
#include <QList>
#include <qcoro/qcorotask.h>

#include <memory>

// Finds devices with one scan of its own per call and streams each change of the list.
class StreamingDeviceDiscoverer {
public:
    virtual ~StreamingDeviceDiscoverer() = default;
    virtual std::shared_ptr<DiscoveredDeviceStream> discoverStream() = 0;
};

// One scan that also probes the given addresses directly (non-IPv4 ones are ignored);
// gives the final sorted list and never fails.
class TargetedDeviceDiscoverer {
public:
    virtual ~TargetedDeviceDiscoverer() = default;
    virtual QCoro::Task<QList<DiscoveredDevice>> discoverTargets(QList<QHostAddress> targets) = 0;
};

// The targeted scan as a stream of snapshots.
class TargetedStreamingDeviceDiscoverer {
public:
    virtual ~TargetedStreamingDeviceDiscoverer() = default;
    virtual std::shared_ptr<DiscoveredDeviceStream> discoverTargetsStream(QList<QHostAddress> targets) = 0;
};

// What screens hold (and tests replace): every discovery operation.
class DeviceDiscoverer : public StreamingDeviceDiscoverer,
                         public TargetedDeviceDiscoverer,
                         public TargetedStreamingDeviceDiscoverer {};
