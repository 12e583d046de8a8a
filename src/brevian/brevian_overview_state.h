#pragma once

#include "brevian/brevian_controller.h"
#include "brevian/brevian_system_service.h"

#include "products/overview/product_overview_login.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

// What the arm's overview shows besides the controller: the robot computer's facts and
// its two service switches, read over the arm's own SSH login (made on first use and
// closed with the panel).
class BrevianOverviewState : public ProductOverviewLogin {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(BrevianController *controller READ controller WRITE setController NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool switching READ switching NOTIFY changed)
    Q_PROPERTY(bool hasInfo READ hasInfo NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(QString switchError READ switchErrorText NOTIFY changed)
    Q_PROPERTY(QVariantList features READ features NOTIFY changed)
    Q_PROPERTY(QVariantList services READ services NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kSwitchSettle{2000};

    explicit BrevianOverviewState(QObject *parent = nullptr);
    ~BrevianOverviewState() override;

    BrevianController *controller() const { return controller_; }
    void setController(BrevianController *controller);

    bool loading() const { return loading_; }
    bool switching() const { return switching_; }
    bool hasInfo() const { return info_.has_value(); }
    const std::optional<BrevianSystemInfo> &info() const { return info_; }
    QString errorText() const { return error_.value_or(QString()); }
    QString switchErrorText() const { return switchError_.value_or(QString()); }
    // The seven facts [{icon, label, value}] (empty without info).
    QVariantList features() const;
    // The service rows [{unit, title, subtitle, on, status}]: the app service always,
    // wifi only where the robot has its unit.
    QVariantList services() const;

    // Reads the facts again; earlier facts stay shown when it fails.
    Q_INVOKABLE void load();
    QCoro::Task<> loadNow();
    // The refresh button: one poll of the arm (not awaited) and the facts again.
    Q_INVOKABLE void refresh();
    // Switches the unit; ignored while a switch runs. After the command, 2 s for the unit
    // to settle, then the facts are read again.
    Q_INVOKABLE void toggleService(const QString &unit, bool start);
    QCoro::Task<> toggleServiceNow(QString unit, bool start);

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<BrevianSystemService> service();

    QPointer<BrevianController> controller_;
    std::shared_ptr<BrevianSystemService> service_;
    std::optional<BrevianSystemInfo> info_;
    bool loading_ = true;
    bool switching_ = false;
    std::optional<QString> error_;
    std::optional<QString> switchError_;
};
