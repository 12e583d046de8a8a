#pragma once

#include "auth/account_session.h"
#include "auth/client/auth_api.h"
#include "auth/store/saved_device_local_store.h"
#include "common/saved_device.h"
#include "hub/hub_clock.h"
#include "mobile/devices/mobile_device_presence.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

// What the phone's device state reads and checks; tests hand in their own.
struct MobileDevicesServices {
    // The phone's saved-device file; none: no local list.
    std::function<SavedDeviceLocalStore *()> store;
    std::function<AuthApi *()> accountClient;
    // The session token, empty while offline.
    std::function<QString()> token;
    // Whether one saved device can be reached now; never fails.
    std::function<QCoro::Task<bool>(SavedDevice device)> check;
    std::shared_ptr<HubClock> clock;
    // How long the account's device list may take before the local list stands alone.
    std::chrono::milliseconds accountLimit{12000};
};

// The products tab's state, kept by the home: the saved devices (the phone's file
// merged with the account's list) and whether each can be reached now. Everything runs
// on the UI thread; after dispose() nothing changes any more, and a reachability check
// that a newer one replaced changes nothing either.
class MobileDevicesController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Set by the home before start(): the session (its account client and saved-device
    // file) and the token (empty while offline).
    Q_PROPERTY(AccountSession *session READ session WRITE setSession NOTIFY configurationChanged)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY configurationChanged)

    // One map per saved device, in display order: {id, key, name, picture, host,
    // presence ("checking", "online", "offline"), subtitle}.
    Q_PROPERTY(QVariantList savedDevices READ savedDevicesValue NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)

public:
    static constexpr auto kSeries = "jetson-raspberry-pi";

    // Where a controller made by a view gets its services: the given maker (a rig of
    // robots on loopback addresses, say), or, when empty, the session's store and
    // account with discovery and login probes on the phone's networks.
    using ServicesMaker = std::function<MobileDevicesServices(MobileDevicesController *controller)>;
    static void setServicesMaker(ServicesMaker maker);

    explicit MobileDevicesController(QObject *parent = nullptr);
    MobileDevicesController(MobileDevicesServices services, QObject *parent);
    ~MobileDevicesController() override;

    AccountSession *session() const { return session_; }
    void setSession(AccountSession *session);
    QString token() const { return token_; }
    void setToken(const QString &token);

    const QList<SavedDevice> &savedDevices() const { return savedDevices_; }
    MobileDevicePresence presenceOf(const SavedDevice &device) const;
    bool loading() const { return loading_; }
    QString summary() const;
    QVariantList savedDevicesValue() const;
    int presenceGeneration() const { return generation_; }

    // Loads the saved devices, then checks them. Once only.
    Q_INVOKABLE void start();
    QCoro::Task<> loadSavedDevices();
    // Checks the given devices, all at once; only the newest refresh's answers apply.
    QCoro::Task<> refreshPresence(QList<SavedDevice> devices);
    Q_INVOKABLE void refresh() { refreshPresence(savedDevices_); }
    // The list replaces the saved devices, every one of them checking again.
    void setSavedDevices(QList<SavedDevice> devices);

    Q_INVOKABLE void dispose();
    bool disposed() const { return disposed_; }

Q_SIGNALS:
    void configurationChanged();
    void changed();

private:
    void makeServices();

    MobileDevicesServices services_;
    bool injected_ = false;
    QPointer<AccountSession> session_;
    QString token_;
    QList<SavedDevice> savedDevices_;
    QHash<QString, MobileDevicePresence> presence_;
    bool loading_ = false;
    int generation_ = 0;
    bool started_ = false;
    bool disposed_ = false;
};
