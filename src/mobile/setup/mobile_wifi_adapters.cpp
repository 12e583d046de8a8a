/*
 * Forwards scans and joins to the shared MobileNetworkAccess, passing results and exceptions
 * through unchanged.
 */
#include "mobile/setup/mobile_wifi_adapters.h"

QCoro::Task<QList<WifiNetwork>> MobileWifiScanner::scan()
{
    // The local copy keeps the access alive while suspended, even if the adapter is destroyed.
    std::shared_ptr<MobileNetworkAccess> access = access_;
    auto scanning = access->scanWifiNetworks();
    co_return co_await std::move(scanning);
}

QCoro::Task<> MobileWifiConnector::connect(WifiConnectionRequest request)
{
    std::shared_ptr<MobileNetworkAccess> access = access_;
    auto joining = access->connect(std::move(request));
    co_await std::move(joining);
}
