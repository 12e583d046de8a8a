#pragma once

#include "host/host_task_scheduler.h"
#include "host/wifi_interface_client.h"
#include "host/wifi_location_authorizer.h"

#include <chrono>
#include <memory>

class MethodChannelRegistry;

// What "orvexdeck/wifi" works with. The client is shared with the scans still running
// on a worker.
struct WifiScanChannelServices {
    std::shared_ptr<WifiInterfaceClient> wifi;
    WifiLocationAuthorizer *authorizer = nullptr;
    HostTaskScheduler *scheduler = nullptr;
};

namespace WifiScanChannelLimits {
// From the request to the authorisation decision.
inline constexpr std::chrono::milliseconds overall{14000};
// From the decision to the scan's answer; then the joined network alone is sent.
inline constexpr std::chrono::milliseconds scan{8000};
} // namespace WifiScanChannelLimits

// "orvexdeck/wifi": "scanWifiNetworks" answers the networks around the machine (see
// wifi_network_records.h) once location access is allowed; every failure answers an
// empty list or the joined network alone, never an error. Other methods answer "not
// implemented". The services must outlive the registry's calls.
void registerWifiScannerChannel(MethodChannelRegistry &registry, WifiScanChannelServices services);
