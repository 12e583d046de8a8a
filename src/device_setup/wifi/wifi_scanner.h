#pragma once

#include "device_setup/wifi/wifi_command_runner.h"
#include "device_setup/wifi/wifi_network.h"
#include "device_setup/wifi/wired_connections.h"

#include <QList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

class MethodChannelRegistry;

class WifiScanner {
public:
    virtual ~WifiScanner();
    // The networks the host sees, one per name, in display order. Never fails.
    virtual QCoro::Task<QList<WifiNetwork>> scan() = 0;
};

using WiredConnectionLister = std::function<QList<WifiNetwork>()>;

// macOS asks the host program over "orvexdeck/wifi"; Linux runs nmcli; Windows netsh.
// A computer that sees no Wi-Fi network at all (a desktop on Ethernet) lists its active
// wired connections instead, so the user can go on over the wire.
class SystemWifiScanner : public WifiScanner {
public:
    // channels: the host's registry, asked on macOS (none: macOS sees no networks).
    explicit SystemWifiScanner(WifiSystemPlatform platform = currentWifiSystemPlatform(),
                               MethodChannelRegistry *channels = nullptr, WifiCommandRunner runner = runWifiCommand,
                               WiredConnectionLister wiredConnections = activeWiredConnections);

    QCoro::Task<QList<WifiNetwork>> scan() override;

    static constexpr std::chrono::milliseconds timeout{10000};

private:
    QCoro::Task<QList<WifiNetwork>> scanPlatform();
    QCoro::Task<QList<WifiNetwork>> scanMacOS();
    QCoro::Task<QList<WifiNetwork>> scanLinux();
    QCoro::Task<QList<WifiNetwork>> scanWindows();

    WifiSystemPlatform platform_;
    MethodChannelRegistry *channels_;
    WifiCommandRunner runner_;
    WiredConnectionLister wiredConnections_;
};
