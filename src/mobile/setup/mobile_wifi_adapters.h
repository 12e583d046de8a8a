#pragma once

#include "device_setup/wifi/wifi_connector.h"
#include "device_setup/wifi/wifi_scanner.h"
#include "mobile/setup/mobile_network_access.h"

#include <memory>

// The phone's Wi-Fi access as the device link's scanner and connector. Neither catches:
// a MobileNetworkException (message and permission state) or a WifiConnectionException
// reaches the caller as thrown.
class MobileWifiScanner : public WifiScanner {
public:
    explicit MobileWifiScanner(std::shared_ptr<MobileNetworkAccess> access) : access_(std::move(access)) {}
    QCoro::Task<QList<WifiNetwork>> scan() override;

private:
    std::shared_ptr<MobileNetworkAccess> access_;
};

class MobileWifiConnector : public WifiConnector {
public:
    explicit MobileWifiConnector(std::shared_ptr<MobileNetworkAccess> access) : access_(std::move(access)) {}
    QCoro::Task<> connect(WifiConnectionRequest request) override;

private:
    std::shared_ptr<MobileNetworkAccess> access_;
};
