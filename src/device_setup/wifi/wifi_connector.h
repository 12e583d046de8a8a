#pragma once

#include "device_setup/wifi/wifi_command_runner.h"
#include "device_setup/wifi/wifi_network.h"

#include <qcoro/qcorotask.h>

#include <functional>

class WifiConnector {
public:
    virtual ~WifiConnector();
    // Completes once the host is on the requested network; fails with
    // WifiConnectionException, or WifiCommandTimeoutException when a tool ran too long.
    virtual QCoro::Task<> connect(WifiConnectionRequest request) = 0;
};

// Joins with networksetup (macOS), nmcli (Linux) or netsh and a temporary profile
// (Windows), then checks that the host reports the requested network as current.
class SystemWifiConnector : public WifiConnector {
public:
    using ProfileWriter = std::function<QString(const QString &profile)>;
    using ProfileRemover = std::function<void(const QString &path)>;

    explicit SystemWifiConnector(WifiSystemPlatform platform = currentWifiSystemPlatform(),
                                 WifiCommandRunner runner = runWifiCommand, ProfileWriter writer = {},
                                 ProfileRemover remover = {});

    QCoro::Task<> connect(WifiConnectionRequest request) override;

    // How often, and how far apart, the current network is read after a join.
    void setConfirmAttempts(int attempts, std::chrono::milliseconds interval);

private:
    QCoro::Task<> connectMacOS(WifiConnectionRequest request);
    QCoro::Task<> connectLinux(WifiConnectionRequest request);
    QCoro::Task<> connectWindows(WifiConnectionRequest request);
    QCoro::Task<WifiCommandResult> run(QString program, QStringList arguments, std::chrono::milliseconds timeout,
                                       QByteArray standardInput = {});
    // Reads the current network until it is the requested one.
    // Runs program with arguments until parse finds ssid as the current network.
    QCoro::Task<> confirmJoined(QString ssid, QString program, QStringList arguments,
                                std::optional<QString> (*parse)(const QString &output));

    WifiSystemPlatform platform_;
    WifiCommandRunner runner_;
    ProfileWriter writer_;
    ProfileRemover remover_;
    int confirmAttempts_ = 5;
    std::chrono::milliseconds confirmInterval_{1000};
};
