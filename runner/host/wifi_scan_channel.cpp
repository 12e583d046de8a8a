#include "host/wifi_scan_channel.h"

#include "common/signal_await.h"
#include "host/wifi_network_records.h"
#include "host_channels/method_channel.h"

#include <QObject>
#include <QVariantList>

namespace {

// The one answer of a request: the first one given wins, later ones are dropped.
class WifiScanReply : public QObject {
    Q_OBJECT
public:
    bool answered() const { return answered_; }
    const QVariantList &networks() const { return networks_; }

    void answer(const QVariantList &networks)
    {
        if (answered_)
            return;
        answered_ = true;
        networks_ = networks;
        Q_EMIT sent();
    }

Q_SIGNALS:
    void sent();

private:
    bool answered_ = false;
    QVariantList networks_;
};

std::optional<WifiInterfaceReading> readInterface(WifiInterfaceClient &wifi)
{
    try {
        return wifi.defaultInterface();
    } catch (...) {
        return std::nullopt;
    }
}

QVariantList scanInBackground(WifiInterfaceClient &wifi)
{
    try {
        return scanWifiNetworks(wifi);
    } catch (...) {
        return {}; // a failed scan: the joined network is sent instead
    }
}

void scanAfterAuthorization(const WifiScanChannelServices &services, const std::shared_ptr<WifiScanReply> &reply)
{
    HostTaskScheduler *scheduler = services.scheduler;
    const QVariantList current = currentWifiNetworkRecords(readInterface(*services.wifi));
    const HostTaskScheduler::TimerId scanLimit =
        scheduler->scheduleAfter(WifiScanChannelLimits::scan, [reply, current] { reply->answer(current); });
    std::shared_ptr<WifiInterfaceClient> wifi = services.wifi;
    scheduler->runInBackground([wifi] { return QVariant(scanInBackground(*wifi)); },
                               [reply, current, scheduler, scanLimit](const QVariant &result) {
                                   scheduler->cancel(scanLimit);
                                   const QVariantList scanned = result.toList();
                                   reply->answer(scanned.isEmpty() ? current : scanned);
                               });
}

QCoro::Task<MethodCallResult> handleWifiScan(WifiScanChannelServices services, QString method)
{
    if (method != QLatin1String("scanWifiNetworks"))
        co_return MethodCallResult::notImplemented();

    auto reply = std::make_shared<WifiScanReply>();
    HostTaskScheduler *scheduler = services.scheduler;
    const HostTaskScheduler::TimerId overallLimit =
        scheduler->scheduleAfter(WifiScanChannelLimits::overall, [reply] { reply->answer({}); });
    services.authorizer->requestWhenReady([services, reply, overallLimit](bool allowed) {
        services.scheduler->post([services, reply, overallLimit, allowed] {
            if (reply->answered())
                return;
            // The overall limit covers only the wait for the decision.
            services.scheduler->cancel(overallLimit);
            if (!allowed) {
                reply->answer({});
                return;
            }
            scanAfterAuthorization(services, reply);
        });
    });
    if (!reply->answered())
        co_await nextSignal(reply.get(), &WifiScanReply::sent);
    co_return MethodCallResult::success(reply->networks());
}

} // namespace

void registerWifiScannerChannel(MethodChannelRegistry &registry, WifiScanChannelServices services)
{
    registry.setHandler(OrvexChannels::wifi,
                        [services](const QString &method, const QVariant &) -> QCoro::Task<MethodCallResult> {
                            return handleWifiScan(services, method);
                        });
}

#include "wifi_scan_channel.moc"
