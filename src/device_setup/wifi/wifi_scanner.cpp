/*
 * Lists the networks the host sees, from the host channel on macOS, nmcli on Linux and netsh on
 * Windows. scan awaits scanPlatform, sorts what it finds, treats an exception there as an empty
 * list and turns to the wired connections when nothing is left. On macOS the channel call and a
 * timer race to settle a ChannelAnswer they share; on the other platforms the time limit travels
 * inside the command.
 */
#include "device_setup/wifi/wifi_scanner.h"

#include "common/signal_await.h"
#include "device_setup/wifi/wifi_network_order.h"
#include "device_setup/wifi/wifi_scan_parsers.h"
#include "host_channels/method_channel.h"

#include <QTimer>

namespace {

// The answer of one channel call, or nothing when the time-out came first.
class ChannelAnswer : public QObject {
    Q_OBJECT
public:
    // Filled before done is emitted; still empty after settling when the timer came first.
    std::optional<MethodCallResult> result;
    bool settled = false;
    void settle()
    {
        // The reply and the timer both call this. Only the first call counts, so done is emitted
        // at most once.
        if (settled)
            return;
        settled = true;
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

// Holds a share of the answer, because this coroutine can outlive scanMacOS: a reply after the
// time-out still finds a live object.
QCoro::Task<> callChannel(MethodChannelRegistry *channels, std::shared_ptr<ChannelAnswer> answer)
{
    auto call = channels->invoke(OrvexChannels::wifi, QStringLiteral("scanWifiNetworks"));
    MethodCallResult result = co_await call;
    // A late reply is dropped. One in time is stored before settle, since the waiting side reads
    // it as soon as done wakes it.
    if (!answer->settled)
        answer->result = std::move(result);
    answer->settle();
}

} // namespace

WifiScanner::~WifiScanner() = default;

SystemWifiScanner::SystemWifiScanner(WifiSystemPlatform platform, MethodChannelRegistry *channels,
                                     WifiCommandRunner runner, WiredConnectionLister wiredConnections)
    : platform_(platform), channels_(channels), runner_(std::move(runner)),
      wiredConnections_(std::move(wiredConnections))
{
}

QCoro::Task<QList<WifiNetwork>> SystemWifiScanner::scan()
{
    QList<WifiNetwork> networks;
    try {
        auto scanning = scanPlatform();
        const QList<WifiNetwork> found = co_await scanning;
        networks = sortNetworks(found);
    } catch (...) {
        // A failed or timed-out scan counts as no networks, which also lets the wired fallback
        // below take over.
        networks.clear();
    }
    // Wired connections are never mixed with Wi-Fi networks, and an empty lister switches the
    // fallback off.
    if (networks.isEmpty() && wiredConnections_)
        networks = wiredConnections_();
    co_return networks;
}

QCoro::Task<QList<WifiNetwork>> SystemWifiScanner::scanPlatform()
{
    switch (platform_) {
    case WifiSystemPlatform::macOS: {
        auto scanning = scanMacOS();
        QList<WifiNetwork> networks = co_await scanning;
        co_return networks;
    }
    case WifiSystemPlatform::linux: {
        auto scanning = scanLinux();
        QList<WifiNetwork> networks = co_await scanning;
        co_return networks;
    }
    case WifiSystemPlatform::windows: {
        auto scanning = scanWindows();
        QList<WifiNetwork> networks = co_await scanning;
        co_return networks;
    }
    case WifiSystemPlatform::other:
        break;
    }
    co_return QList<WifiNetwork>();
}

QCoro::Task<QList<WifiNetwork>> SystemWifiScanner::scanMacOS()
{
    MethodChannelRegistry *channels = channels_;
    if (!channels)
        co_return QList<WifiNetwork>();
    auto answer = std::make_shared<ChannelAnswer>();
    // The answer is also the timer's context object, so the callback is dropped once the answer is
    // destroyed. Capturing the raw pointer keeps the timer from extending its life.
    QTimer::singleShot(timeout, answer.get(), [answer = answer.get()] { answer->settle(); });
    // Not awaited on purpose: a QCoro task starts at once and runs on after its handle is gone, so
    // the wait below can end at the time-out without the reply.
    callChannel(channels, answer);
    // The call may settle before it returns here. Its signal would then already be past, and
    // waiting for it would not end.
    if (!answer->settled)
        co_await nextSignal(answer.get(), &ChannelAnswer::done);
    // Covers the time-out as well as a reply that carries no value.
    if (!answer->result || !answer->result->isValue())
        co_return QList<WifiNetwork>();
    co_return parseWifiChannelNetworks(answer->result->value).value_or(QList<WifiNetwork>());
}

QCoro::Task<QList<WifiNetwork>> SystemWifiScanner::scanLinux()
{
    // The field order is the one parseNmcliScan reads by position. "--rescan yes" asks for a fresh
    // scan, unlike the readings after a join.
    auto running = runner_(WifiCommand{QStringLiteral("nmcli"),
                                       {QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("ACTIVE,SSID,SECURITY,SIGNAL"),
                                        QStringLiteral("dev"), QStringLiteral("wifi"), QStringLiteral("list"),
                                        QStringLiteral("--rescan"), QStringLiteral("yes")},
                                       timeout});
    const WifiCommandResult result = co_await running;
    if (result.exitCode != 0)
        co_return QList<WifiNetwork>();
    co_return parseNmcliScan(result.standardOutput);
}

QCoro::Task<QList<WifiNetwork>> SystemWifiScanner::scanWindows()
{
    std::optional<QString> current;
    // The current name only sets the connected flag, so a failure here must not cost the list. The
    // two commands have separate limits, up to 2 x 10 = 20 s together.
    try {
        auto interfaces = runner_(WifiCommand{QStringLiteral("netsh"),
                                              {QStringLiteral("wlan"), QStringLiteral("show"), QStringLiteral("interfaces")},
                                              timeout});
        const WifiCommandResult result = co_await interfaces;
        if (result.exitCode == 0)
            current = parseNetshCurrentSsid(result.standardOutput);
    } catch (...) {
        current.reset();
    }
    // mode=bssid makes netsh print the access points with their signals, which parseNetshScan
    // needs for the strength.
    auto listing = runner_(WifiCommand{QStringLiteral("netsh"),
                                       {QStringLiteral("wlan"), QStringLiteral("show"), QStringLiteral("networks"),
                                        QStringLiteral("mode=bssid")},
                                       timeout});
    const WifiCommandResult result = co_await listing;
    if (result.exitCode != 0)
        co_return QList<WifiNetwork>();
    co_return parseNetshScan(result.standardOutput, current);
}

#include "wifi_scanner.moc"
