#pragma once

#include "device_setup/wifi/wifi_command_runner.h"
#include "device_setup/wifi/wifi_network.h"

#include <QList>
#include <qcoro/qcorotask.h>

#include <chrono>

class MethodChannelRegistry;

class WifiScanner {
public:
    virtual ~WifiScanner();
    // The networks the host sees, one per name, in display order. Never fails.
    virtual QCoro::Task<QList<WifiNetwork>> scan() = 0;
};

// macOS asks the host program over "orvexdeck/wifi"; Linux runs nmcli; Windows netsh.
class SystemWifiScanner : public WifiScanner {
public:
    // channels: the host's registry, asked on macOS (none: macOS sees no networks).
    explicit SystemWifiScanner(WifiSystemPlatform platform = currentWifiSystemPlatform(),
                               MethodChannelRegistry *channels = nullptr, WifiCommandRunner runner = runWifiCommand);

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
};
