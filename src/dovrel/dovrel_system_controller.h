#pragma once

#include "dovrel/dovrel_system_info.h"
#include "dovrel/dovrel_system_service.h"

#include "products/overview/product_overview_login.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// What the humanoid's overview shows and changes: the robot's system settings read over
// its own SSH login (made on first use, closed with the overview), one action at a time
// with its success line, and the error line. A second action while one runs is dropped.
class DovrelSystemController : public ProductOverviewLogin {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool hasInfo READ hasInfo NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(QString notice READ noticeText NOTIFY changed)
    // The shown values, "" when missing (the view shows "—").
    Q_PROPERTY(QString machineType READ machineType NOTIFY changed)
    Q_PROPERTY(QString firmware READ firmware NOTIFY changed)
    Q_PROPERTY(QString asrLanguage READ asrLanguage NOTIFY changed)
    Q_PROPERTY(QString micType READ micType NOTIFY changed)
    Q_PROPERTY(bool mainServiceActive READ mainServiceActive NOTIFY changed)
    Q_PROPERTY(bool wifiServiceActive READ wifiServiceActive NOTIFY changed)
    Q_PROPERTY(QString wifiMode READ wifiModeName NOTIFY changed)
    Q_PROPERTY(QString wifiConnection READ wifiConnection NOTIFY changed)
    Q_PROPERTY(QString ethAddress READ ethAddress NOTIFY changed)
    Q_PROPERTY(QString wlanAddress READ wlanAddress NOTIFY changed)
    // The hotspot password setting as last read (readHotspotPassword), in memory only.
    Q_PROPERTY(bool hotspotPasswordRead READ hotspotPasswordRead NOTIFY changed)
    Q_PROPERTY(QString hotspotPassword READ hotspotPassword NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kSettle{2000};

    explicit DovrelSystemController(QObject *parent = nullptr);
    ~DovrelSystemController() override;

    bool loading() const { return loading_; }
    bool busy() const { return busy_; }
    bool hasInfo() const { return info_.has_value(); }
    const std::optional<DovrelSystemInfo> &info() const { return info_; }
    const std::optional<QString> &error() const { return error_; }
    const std::optional<QString> &notice() const { return notice_; }
    QString errorText() const { return error_.value_or(QString()); }
    QString noticeText() const { return notice_.value_or(QString()); }
    QString machineType() const;
    QString firmware() const;
    QString asrLanguage() const;
    QString micType() const;
    bool mainServiceActive() const { return info_ && info_->mainServiceActive; }
    bool wifiServiceActive() const { return info_ && info_->wifiServiceActive; }
    QString wifiModeName() const;
    QString wifiConnection() const;
    QString ethAddress() const;
    QString wlanAddress() const;
    bool hotspotPasswordRead() const { return hotspotPasswordValue_.has_value(); }
    QString hotspotPassword() const { return hotspotPasswordValue_.value_or(QString()); }

    // Keeps the hotspot password setting in storage instead of the system keychain.
    void useHotspotPasswordStorage(std::shared_ptr<SecureKeyValueStorage> storage);

    QCoro::Task<> refreshNow();
    QCoro::Task<> switchToApNow();
    QCoro::Task<> switchToStaNow(QString ssid, QString password);
    QCoro::Task<> serviceActionNow(QString unit, DovrelServiceAction action);
    QCoro::Task<> setConfigNow(QString key, QString value, QString label);
    QCoro::Task<> readHotspotPasswordNow();
    // Stores the setting; the overview's line says it is saved, or why not.
    QCoro::Task<> saveHotspotPasswordNow(QString password);

    // For the view: the same, not awaited. action is "start", "stop" or "restart".
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void switchToAp();
    Q_INVOKABLE void switchToSta(const QString &ssid, const QString &password);
    Q_INVOKABLE void serviceAction(const QString &unit, const QString &action);
    Q_INVOKABLE void setConfig(const QString &key, const QString &value, const QString &label);
    Q_INVOKABLE bool staInputAcceptable(const QString &ssid, const QString &password) const;
    Q_INVOKABLE void readHotspotPassword();
    Q_INVOKABLE void saveHotspotPassword(const QString &password);
    // Why the hotspot cannot use password ("" when it can).
    Q_INVOKABLE QString hotspotPasswordProblem(const QString &password) const;

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<DovrelSystemService> service();
    // A refresh or an action starts (its flag set): the lines of the last one go.
    void begin(bool &running);
    QCoro::Task<> runAction(QString success, std::function<QCoro::Task<>(DovrelSystemService &)> operation);

    std::shared_ptr<DovrelHotspotPasswordSetting> hotspotPasswordSetting_;
    std::shared_ptr<DovrelSystemService> service_;
    std::optional<DovrelSystemInfo> info_;
    std::optional<QString> hotspotPasswordValue_;
    bool loading_ = false;
    bool busy_ = false;
    std::optional<QString> error_;
    std::optional<QString> notice_;
};
