#include "platform/linux/mobile_network_channel_linux.h"

#include "device_setup/wifi/wifi_connector.h"
#include "device_setup/wifi/wifi_scan_parsers.h"
#include "device_setup/wifi/wifi_scanner.h"
#include "host_channels/method_channel.h"

#include <QVariantList>
#include <QVariantMap>

namespace {

constexpr std::chrono::milliseconds kReadTimeout{10000};

QVariantMap networkRecord(const WifiNetwork &network)
{
    QVariantMap record{{QStringLiteral("ssid"), network.ssid},
                       {QStringLiteral("signalPercent"), network.signalPercent ? QVariant(*network.signalPercent) : QVariant()},
                       {QStringLiteral("secure"), network.secure},
                       {QStringLiteral("connected"), network.connected}};
    // A key of this host's own: phones never send it.
    if (network.wired)
        record.insert(QStringLiteral("wired"), true);
    return record;
}

MethodCallResult failure(const char *code, QString message = {})
{
    return MethodCallResult::failure(MethodCallError{QString::fromLatin1(code), std::move(message), {}});
}

QCoro::Task<MethodCallResult> scanNetworks(WifiCommandRunner runner, WiredConnectionLister wiredConnections)
{
    // A laptop without Wi-Fi lists its cable, as the desktop wizard's scan does, so the
    // onboarding goes on over it.
    SystemWifiScanner scanner(WifiSystemPlatform::linux, nullptr, std::move(runner), std::move(wiredConnections));
    auto scanning = scanner.scan();
    const QList<WifiNetwork> networks = co_await std::move(scanning);
    QVariantList records;
    for (const WifiNetwork &network : networks)
        records.append(networkRecord(network));
    co_return MethodCallResult::success(records);
}

QCoro::Task<MethodCallResult> currentNetwork(WifiCommandRunner runner, WiredConnectionLister wiredConnections)
{
    auto reading = runner(WifiCommand{QStringLiteral("nmcli"),
                                      {QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("ACTIVE,SSID,SECURITY,SIGNAL"),
                                       QStringLiteral("dev"), QStringLiteral("wifi"), QStringLiteral("list"),
                                       QStringLiteral("--rescan"), QStringLiteral("no")},
                                      kReadTimeout});
    const WifiCommandResult result = co_await std::move(reading);
    const QList<WifiNetwork> networks = result.exitCode == 0 ? parseNmcliScan(result.standardOutput) : QList<WifiNetwork>();
    for (const WifiNetwork &network : networks) {
        if (network.connected)
            co_return MethodCallResult::success(networkRecord(network));
    }
    // No Wi-Fi at all: the computer is on its cable, when it has one in use.
    if (networks.isEmpty() && wiredConnections) {
        const QList<WifiNetwork> wired = wiredConnections();
        if (!wired.isEmpty())
            co_return MethodCallResult::success(networkRecord(wired.first()));
    }
    if (result.exitCode != 0)
        co_return failure("wifi_unavailable");
    co_return MethodCallResult::success(QVariant());
}

QCoro::Task<MethodCallResult> joinNetwork(WifiCommandRunner runner, QVariant arguments)
{
    const QVariantMap map = arguments.toMap();
    WifiConnectionRequest request;
    request.ssid = map.value(QStringLiteral("ssid")).toString();
    const QVariant secure = map.value(QStringLiteral("secure"));
    request.secure = secure.typeId() == QMetaType::Bool ? secure.toBool() : true;
    const QVariant password = map.value(QStringLiteral("password"));
    if (password.isValid() && !password.isNull())
        request.password = password.toString();
    SystemWifiConnector connector(WifiSystemPlatform::linux, std::move(runner));
    auto joining = connector.connect(std::move(request));
    co_await std::move(joining);
    co_return MethodCallResult::success();
}

QCoro::Task<MethodCallResult> answer(WifiCommandRunner runner, WiredConnectionLister wiredConnections, QString method,
                                     QVariant arguments)
{
    try {
        if (method == QStringLiteral("scanWifiNetworks")) {
            auto scanning = scanNetworks(std::move(runner), std::move(wiredConnections));
            co_return co_await std::move(scanning);
        }
        if (method == QStringLiteral("currentWifiNetwork")) {
            auto reading = currentNetwork(std::move(runner), std::move(wiredConnections));
            co_return co_await std::move(reading);
        }
        if (method == QStringLiteral("connectWifi")) {
            auto joining = joinNetwork(std::move(runner), std::move(arguments));
            co_return co_await std::move(joining);
        }
    } catch (const WifiConnectionException &error) {
        co_return failure("wifi_connect_failed", error.message());
    } catch (const WifiCommandTimeoutException &error) {
        co_return failure("wifi_timeout", error.message());
    } catch (...) {
        co_return failure("wifi_failed");
    }
    co_return MethodCallResult::notImplemented();
}

} // namespace

void registerLinuxMobileNetworkChannel(MethodChannelRegistry &registry, WifiCommandRunner runner,
                                       WiredConnectionLister wiredConnections)
{
    registry.setHandler(OrvexChannels::mobileNetwork,
                        [runner, wiredConnections](const QString &method, const QVariant &arguments) {
                            return answer(runner, wiredConnections, method, arguments);
                        });
}
