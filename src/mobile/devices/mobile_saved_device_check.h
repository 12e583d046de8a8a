#pragma once

#include "common/saved_device.h"
#include "device_setup/discovery/device_discoverer.h"
#include "device_setup/discovery/discovered_device.h"
#include "hub/hub_clock.h"
#include "hub/saved_device_reachability.h"

#include <QHostAddress>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// What the phone's reachability check of a saved device uses; tests hand in their own.
struct MobileDeviceCheckServices {
    // Scans of 5 s that also ask the given addresses directly.
    std::shared_ptr<TargetedDeviceDiscoverer> discoverer;
    // My Devices' login probe with the family's default login (a refused login or a
    // changed host key also means the device is there), at most 2 s.
    std::function<QCoro::Task<SavedDeviceProbeAnswer>(SavedDevice device)> probe;
    std::shared_ptr<HubClock> clock;

    // UDP discovery on the phone's networks and the probe over SSH and the simulator port.
    static MobileDeviceCheckServices production();
};

// A saved host as an address: the trimmed host when it is an IP address, else the
// first answer of a DNS lookup; none when it does not resolve.
QCoro::Task<std::optional<QHostAddress>> resolveMobileDeviceHost(QString host);

// The saved device on the network: two scans 220 ms apart, each also asking the
// resolved host; the first device found with the saved device's identity.
QCoro::Task<std::optional<DiscoveredDevice>> discoverMobileSavedDevice(SavedDevice device,
                                                                       std::optional<QHostAddress> resolved,
                                                                       MobileDeviceCheckServices services);

// Online when discovery finds it, else when the probe finds it there. Never fails.
QCoro::Task<bool> checkMobileSavedDevice(SavedDevice device, MobileDeviceCheckServices services);
