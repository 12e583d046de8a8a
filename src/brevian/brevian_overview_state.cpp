/*
 * Feeds the arm's overview screen with machine data read over SSH and switches its system
 * services. loadNow and toggleServiceNow do the work as coroutines, emitting changed at the start
 * and at the end; features and services build their rows anew from info_, which keeps the last
 * good reading through later failures. Both coroutines share one BrevianSystemService, made on
 * first use.
 */
#include "brevian/brevian_overview_state.h"

#include "products/overview/overview_fetch_or_none.h"

#include <QVariantMap>
#include <qcoro/qcorotimer.h>

namespace {

const QString kBrevianInfoUnreadable = QStringLiteral("无法读取机器信息，请确认设备在线并允许 SSH。");
const QString kBrevianSwitchFailed = QStringLiteral("操作失败，请重试。");

QVariantMap brevianFeature(int icon, const QString &label, const QString &value)
{
    return {{QStringLiteral("icon"), icon}, {QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

} // namespace

BrevianOverviewState::BrevianOverviewState(QObject *parent) : ProductOverviewLogin(parent) {}

BrevianOverviewState::~BrevianOverviewState()
{
    // service_ is null until service() has been called once.
    if (service_)
        BrevianSystemService::dispose(service_); // closes the SSH login; not awaited
}

void BrevianOverviewState::setController(BrevianController *controller)
{
    if (controller_ == controller)
        return;
    controller_ = controller;
    Q_EMIT changed();
}

std::shared_ptr<BrevianSystemService> BrevianOverviewState::service()
{
    // shellLogin() is asked once, at first use, so the login has to be set before the first load
    // or switch.
    if (!service_)
        service_ = std::make_shared<BrevianSystemService>(shellLogin());
    return service_;
}

QVariantList BrevianOverviewState::features() const
{
    if (!info_)
        return {};
    const QString missing = QStringLiteral("—");
    return {
        brevianFeature(0xE153, QStringLiteral("主机名"), info_->host.value_or(missing)),
        brevianFeature(0xE11D, QStringLiteral("系统"), info_->os.value_or(missing)),
        brevianFeature(0xE0A9, QStringLiteral("内核"), info_->kernel.value_or(missing)),
        brevianFeature(0xE0AA, QStringLiteral("处理器"), brevianProcessorText(*info_)),
        brevianFeature(0xE0AD, QStringLiteral("内存"), brevianMemoryText(*info_)),
        brevianFeature(0xE087, QStringLiteral("运行时间"), brevianUptimeText(info_->uptimeSeconds)),
        brevianFeature(0xE620, QStringLiteral("设备地址"), brevianNetworkAddressText(info_, loading_, host())),
    };
}

QVariantList BrevianOverviewState::services() const
{
    const auto row = [this](const QString &unit, const QString &title, const QString &subtitle, bool on) {
        // Until the first reading, on is false merely for lack of data, so the row says it is
        // being read instead of stopped.
        const QString status = !info_ ? QStringLiteral("读取中…") : on ? QStringLiteral("运行中") : QStringLiteral("已停止");
        return QVariantMap{{QStringLiteral("unit"), unit},     {QStringLiteral("title"), title},
                           {QStringLiteral("subtitle"), subtitle}, {QStringLiteral("on"), on},
                           {QStringLiteral("status"), status}};
    };
    QVariantList rows{row(QString::fromLatin1(kBrevianAppUnit), QStringLiteral("玩法服务"),
                          QStringLiteral("开启时可使用手机 APP 体验，使用上位机控制时请关闭"), info_ && info_->appActive)};
    // The wifi row appears only once a reading reports the unit installed; the first row is there
    // from the start.
    if (info_ && info_->wifiInstalled)
        rows << row(QString::fromLatin1(kBrevianWifiUnit), QStringLiteral("wifi 服务"),
                    QString::fromLatin1(kBrevianWifiUnit), info_->wifiActive);
    return rows;
}

void BrevianOverviewState::load()
{
    loadNow(); // not awaited: the view follows `changed`
}

QCoro::Task<> BrevianOverviewState::loadNow()
{
    QPointer<BrevianOverviewState> self(this);
    loading_ = true;
    error_.reset();
    Q_EMIT changed();
    // This shared pointer keeps the service alive if the view is destroyed while the fetch runs.
    const std::shared_ptr<BrevianSystemService> system = service();
    auto fetching = overviewFetchOrNone(system);
    std::optional<BrevianSystemInfo> info = co_await fetching;
    if (!self)
        co_return;
    if (info)
        info_ = std::move(info);
    else
        error_ = kBrevianInfoUnreadable;
    loading_ = false;
    Q_EMIT changed();
}

void BrevianOverviewState::refresh()
{
    if (controller_)
        controller_->refresh();
    load();
}

void BrevianOverviewState::toggleService(const QString &unit, bool start)
{
    toggleServiceNow(unit, start); // not awaited
}

QCoro::Task<> BrevianOverviewState::toggleServiceNow(QString unit, bool start)
{
    // A second switch during a running one is dropped, not queued; switching_ is released only
    // after the new reading below.
    if (switching_)
        co_return;
    QPointer<BrevianOverviewState> self(this);
    switching_ = true;
    error_.reset();
    switchError_.reset();
    Q_EMIT changed();
    const std::shared_ptr<BrevianSystemService> system = service();
    // Stays false when setService throws, so an exception ends in the same message as a false
    // answer.
    bool switched = false;
    try {
        auto setting = system->setService(unit, start);
        switched = co_await setting;
    } catch (...) {
    }
    // Waits after a failure too, then reads the services again, so the rows show what the device
    // reports rather than what was asked for.
    auto settling = QCoro::sleepFor(kSwitchSettle);
    co_await settling;
    if (!self)
        co_return;
    auto fetching = overviewFetchOrNone(system);
    std::optional<BrevianSystemInfo> info = co_await fetching;
    if (!self)
        co_return;
    // A failed reading sets no error here: the older info_ just stays.
    if (info)
        info_ = std::move(info);
    if (!switched)
        switchError_ = kBrevianSwitchFailed;
    switching_ = false;
    Q_EMIT changed();
}
