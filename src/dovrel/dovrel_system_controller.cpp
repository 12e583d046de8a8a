/*
 * Holds the last reading of the robot's system settings and runs the steps that change them, each
 * reported to the view through one changed signal. The view's plain methods check or trim their
 * input and start the matching "Now" coroutine; the robot actions among these all pass through
 * runAction(), which performs the step, waits, and reads the settings again. The service and its
 * login are created by the first refresh or action, while the hotspot password setting exists from
 * the start and is shared with the service. After each wait a coroutine checks that the controller
 * still exists before touching a member.
 */
#include "dovrel/dovrel_system_controller.h"

#include "dovrel/dovrel_wifi_conf.h"
#include "products/overview/overview_fetch_or_none.h"

#include <QPointer>
#include <qcoro/qcorotimer.h>

namespace {

const QString kDovrelInfoUnreadable = QStringLiteral("无法读取设备信息，请确认设备在线并允许 SSH。");
const QString kDovrelActionFailed = QStringLiteral("操作失败，请重试。");
} // namespace

// The password setting is made here and not with the service, so it can be read and saved without
// any SSH login.
DovrelSystemController::DovrelSystemController(QObject *parent)
    : ProductOverviewLogin(parent), hotspotPasswordSetting_(std::make_shared<DovrelHotspotPasswordSetting>())
{
}

// With no refresh or action so far there is no service, and nothing to close. Otherwise dispose()
// gets its own shared pointer, which keeps the service alive until the closing ends, after this
// object is gone.
DovrelSystemController::~DovrelSystemController()
{
    if (service_)
        DovrelSystemService::dispose(service_); // closes the SSH login; not awaited
}

// The login is taken from shellLogin() once, on the first call; later calls return the same
// service.
std::shared_ptr<DovrelSystemService> DovrelSystemController::service()
{
    if (!service_)
        service_ = std::make_shared<DovrelSystemService>(shellLogin(), hotspotPasswordSetting_);
    return service_;
}

void DovrelSystemController::useHotspotPasswordStorage(std::shared_ptr<SecureKeyValueStorage> storage)
{
    // The service shares the setting, so its next switch reads the new storage too.
    *hotspotPasswordSetting_ = DovrelHotspotPasswordSetting(std::move(storage));
}

// No reading yet and a reading without this value both give an empty string; hasInfo() tells them
// apart. The other text getters do the same.
QString DovrelSystemController::machineType() const
{
    return info_ ? info_->machineType.value_or(QString()) : QString();
}

QString DovrelSystemController::firmware() const
{
    return info_ ? info_->firmwareText().value_or(QString()) : QString();
}

QString DovrelSystemController::asrLanguage() const
{
    return info_ ? info_->asrLanguage.value_or(QString()) : QString();
}

QString DovrelSystemController::micType() const
{
    return info_ ? info_->micType.value_or(QString()) : QString();
}

QString DovrelSystemController::wifiModeName() const
{
    if (!info_)
        return QStringLiteral("unknown");
    switch (info_->wifiMode) {
    case DovrelWifiMode::ap: return QStringLiteral("ap");
    case DovrelWifiMode::sta: return QStringLiteral("sta");
    case DovrelWifiMode::unknown: break;
    }
    return QStringLiteral("unknown");
}

QString DovrelSystemController::wifiConnection() const
{
    return info_ ? info_->wifiConnection.value_or(QString()) : QString();
}

QString DovrelSystemController::ethAddress() const
{
    return info_ ? info_->ethAddress().value_or(QString()) : QString();
}

QString DovrelSystemController::wlanAddress() const
{
    return info_ ? info_->wlanAddress().value_or(QString()) : QString();
}

// Takes the flag by reference because a refresh raises loading_ and an action raises busy_. Both
// lines are cleared together, so an old success never stands beside a new error.
void DovrelSystemController::begin(bool &running)
{
    running = true;
    error_.reset();
    notice_.reset();
    Q_EMIT changed();
}

QCoro::Task<> DovrelSystemController::refreshNow()
{
    QPointer<DovrelSystemController> self(this);
    begin(loading_);
    // This local pointer keeps the service alive during the read even if the controller is
    // destroyed meanwhile.
    const std::shared_ptr<DovrelSystemService> system = service();
    auto fetching = overviewFetchOrNone(system);
    std::optional<DovrelSystemInfo> info = co_await fetching;
    if (!self)
        co_return;
    // A failed read only sets the error line; the values of the last good reading stay on show.
    if (info)
        info_ = std::move(info);
    else
        error_ = kDovrelInfoUnreadable;
    loading_ = false;
    Q_EMIT changed();
}

// Shared course of all robot actions. The operation is held by value in the coroutine's frame, so
// what its lambda captured stays valid while the action runs. An exception is reduced to a flag
// here, because the view gets one general failure line whatever the cause.
QCoro::Task<> DovrelSystemController::runAction(QString success,
                                                std::function<QCoro::Task<>(DovrelSystemService &)> operation)
{
    if (busy_)
        co_return;
    QPointer<DovrelSystemController> self(this);
    begin(busy_);
    const std::shared_ptr<DovrelSystemService> system = service();
    bool failed = false;
    try {
        auto operating = operation(*system);
        co_await operating;
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // The success line is shown at once, but busy_ stays set through the settling and the reading,
    // so a further action is still dropped during that time.
    if (!failed) {
        notice_ = success;
        Q_EMIT changed();
    }
    // The robot is given 2 s to settle, then read again whatever the step did.
    auto settling = QCoro::sleepFor(kSettle);
    co_await settling;
    if (!self)
        co_return;
    auto fetching = overviewFetchOrNone(system);
    std::optional<DovrelSystemInfo> info = co_await fetching;
    if (!self)
        co_return;
    if (info)
        info_ = std::move(info);
    // A step that worked followed by a failed reading shows both lines: the notice from above and
    // this error. A failed step shows its error only now, at least 2 s after it failed, even when
    // the reading succeeds.
    if (failed || !info)
        error_ = kDovrelActionFailed;
    busy_ = false;
    Q_EMIT changed();
}

QCoro::Task<> DovrelSystemController::switchToApNow()
{
    auto acting = runAction(QStringLiteral("已切换到热点（AP）模式"),
                            [](DovrelSystemService &system) { return system.applyWifiMode(DovrelWifiMode::ap); });
    co_await acting;
}

QCoro::Task<> DovrelSystemController::switchToStaNow(QString ssid, QString password)
{
    auto acting = runAction(QStringLiteral("已切换到 Wi-Fi（STA）模式：") + ssid,
                            [ssid, password](DovrelSystemService &system) {
                                return system.applyWifiMode(DovrelWifiMode::sta, ssid, password);
                            });
    co_await acting;
}

// The notice joins unit and outcome: "wifi.service" with restart gives "wifi.service 已重启".
QCoro::Task<> DovrelSystemController::serviceActionNow(QString unit, DovrelServiceAction action)
{
    const QString done = action == DovrelServiceAction::start  ? QStringLiteral("已启动")
                         : action == DovrelServiceAction::stop ? QStringLiteral("已停止")
                                                               : QStringLiteral("已重启");
    auto acting = runAction(unit + u' ' + done, [unit, action](DovrelSystemService &system) {
        return system.setServiceState(unit, action);
    });
    co_await acting;
}

// The key and value go to the robot; the label appears only in the notice.
QCoro::Task<> DovrelSystemController::setConfigNow(QString key, QString value, QString label)
{
    auto acting = runAction(label + QStringLiteral(" 已更新（重启玩法服务后生效）"),
                            [key, value](DovrelSystemService &system) { return system.setConfig(key, value); });
    co_await acting;
}

// Works on the local setting alone, so it neither needs the robot nor looks at busy_, and it
// leaves the error and notice lines as they are.
QCoro::Task<> DovrelSystemController::readHotspotPasswordNow()
{
    QPointer<DovrelSystemController> self(this);
    const std::shared_ptr<DovrelHotspotPasswordSetting> setting = hotspotPasswordSetting_;
    auto reading = setting->read();
    QString password = co_await reading;
    if (!self)
        co_return;
    hotspotPasswordValue_ = std::move(password);
    Q_EMIT changed();
}

QCoro::Task<> DovrelSystemController::saveHotspotPasswordNow(QString password)
{
    QPointer<DovrelSystemController> self(this);
    const std::shared_ptr<DovrelHotspotPasswordSetting> setting = hotspotPasswordSetting_;
    auto writing = setting->write(password);
    const QString problem = co_await writing;
    if (!self)
        co_return;
    // An empty text from write() means the password was stored; otherwise the text is the reason
    // and is shown as it is. On failure the value last read or saved is kept.
    if (problem.isEmpty()) {
        hotspotPasswordValue_ = password;
        error_.reset();
        notice_ = QStringLiteral("热点密码已保存");
    } else {
        notice_.reset();
        error_ = problem;
    }
    Q_EMIT changed();
}

void DovrelSystemController::readHotspotPassword()
{
    readHotspotPasswordNow();
}

// The coroutine takes its string by value, so it owns a copy after this call returns and the
// caller's reference ends. The other starters below rely on the same.
void DovrelSystemController::saveHotspotPassword(const QString &password)
{
    saveHotspotPasswordNow(password);
}

QString DovrelSystemController::hotspotPasswordProblem(const QString &password) const
{
    return DovrelHotspotPasswordSetting::problemWith(password);
}

void DovrelSystemController::refresh()
{
    refreshNow(); // not awaited: the view follows `changed`
}

void DovrelSystemController::switchToAp()
{
    switchToApNow();
}

// The network name is sent without outer spaces, so " home " becomes "home"; the password goes
// unchanged, since a space can be part of it.
void DovrelSystemController::switchToSta(const QString &ssid, const QString &password)
{
    // The dialog cannot confirm such input; nothing else may send it to the robot.
    if (staInputAcceptable(ssid, password))
        switchToStaNow(ssid.trimmed(), password);
}

// An action word other than these three is ignored without a message.
void DovrelSystemController::serviceAction(const QString &unit, const QString &action)
{
    if (action == QStringLiteral("start"))
        serviceActionNow(unit, DovrelServiceAction::start);
    else if (action == QStringLiteral("stop"))
        serviceActionNow(unit, DovrelServiceAction::stop);
    else if (action == QStringLiteral("restart"))
        serviceActionNow(unit, DovrelServiceAction::restart);
}

// " cn " is written as "cn", while a value of spaces alone is dropped without a message.
void DovrelSystemController::setConfig(const QString &key, const QString &value, const QString &label)
{
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty()) // an empty value is never written
        setConfigNow(key, trimmed, label);
}

// Uses the same check as switchToSta(), so what the dialog accepts is also what gets sent.
bool DovrelSystemController::staInputAcceptable(const QString &ssid, const QString &password) const
{
    return dovrelStaInputAcceptable(ssid, password);
}
