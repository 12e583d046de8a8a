#pragma once

#include "auth/account_session.h"
#include "auth/client/auth_api.h"
#include "auth/store/saved_device_local_store.h"
#include "common/saved_device.h"
#include "hub/hub_clock.h"
#include "mobile/devices/mobile_connected_device.h"
#include "mobile/devices/mobile_device_presence.h"
#include "mobile/devices/mobile_saved_device_check.h"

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

    // Opening a saved device: discovery as the checks do it, the family's default login
    // (port 22, at most 10 s), an address of the phone itself as the loopback address,
    // and for a changed host key the user's word (shown its SHA-256 fingerprint) before
    // the old key is forgotten.
    MobileDeviceCheckServices discovery;
    std::shared_ptr<DeviceSshConnector> connector;
    std::function<QCoro::Task<QString>(QString host)> resolveLocal;
    std::function<QCoro::Task<bool>(SshHostKeyChange change)> confirmNewHostKey;
    std::function<void(QString host, int port)> forgetHostKey;
    // Tells the user why an open failed; empty: an error toast of 5 s.
    std::function<void(QString message)> showFailure;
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
    // presence ("checking", "online", "offline"), subtitle, connected, connectedSubtitle}.
    Q_PROPERTY(QVariantList savedDevices READ savedDevicesValue NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    // The id of the saved device being opened; empty when none.
    Q_PROPERTY(QString openingDeviceId READ openingDeviceId NOTIFY changed)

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

    QString openingDeviceId() const { return openingDeviceId_; }
    const QHash<QString, MobileConnectedDevice> &connectedDevices() const { return connected_; }

    // A saved device's card: its workspace when it is connected, else a login to it (one
    // device at a time; taps meanwhile are ignored). Failures are toasts.
    Q_INVOKABLE void openSavedDevice(const QString &id);
    QCoro::Task<> openSavedDeviceTask(SavedDevice device);
    // A session onboarding opened: the home owns it from now on, and an older one to the
    // same device is closed. After dispose() it is closed at once.
    void handleDeviceConnected(DiscoveredDevice device, DeviceSshCredentials credentials,
                               std::shared_ptr<DeviceSshSession> session);
    // The home has popped the workspace of the device under this key.
    Q_INVOKABLE void reportWorkspaceClosed(const QString &key);
    // The user disconnected the device: its session is closed and it is no longer
    // connected (its presence stays as it was).
    Q_INVOKABLE void disconnectDevice(const QString &key);

    // The home's end: every session still held is closed, and nothing changes any more.
    Q_INVOKABLE void dispose();
    bool disposed() const { return disposed_; }

Q_SIGNALS:
    void configurationChanged();
    void changed();
    // The connected device under this key is to show its workspace.
    void workspaceRequested(const QString &key);
    // Its workspace has closed (an empty key: the home is gone).
    void workspaceClosed(const QString &key);

private:
    void makeServices();
    void recordConnection(MobileConnectedDevice connection);
    // Asks the home for the device's workspace and waits until it has closed.
    QCoro::Task<> showWorkspace(QString key);
    QCoro::Task<std::shared_ptr<DeviceSshSession>> logIn(DiscoveredDevice target);

    MobileDevicesServices services_;
    bool injected_ = false;
    QPointer<AccountSession> session_;
    QString token_;
    QList<SavedDevice> savedDevices_;
    QHash<QString, MobileDevicePresence> presence_;
    bool loading_ = false;
    int generation_ = 0;
    QHash<QString, MobileConnectedDevice> connected_;
    QString openingDeviceId_;
    QString closedWorkspace_;
    bool started_ = false;
    bool disposed_ = false;
};
