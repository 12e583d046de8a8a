#pragma once

#include "auth/account_session.h"
#include "device_setup/login/device_ssh_session.h"
#include "device_setup/login/device_ssh_session_handle.h"
#include "hub/embedded_products_loader.h"
#include "hub/flight/hero_flight.h"
#include "hub/my_devices_probe_cache.h"
#include "hub/product_series_catalog.h"
#include "hub/saved_device_reachability.h"
#include "hub/saved_device_store.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Everything the hub reads or probes; tests hand in their own.
struct DeviceHubServices {
    SavedDeviceStoreServices store;
    SavedDeviceReachabilityServices reachability;
    // Loads the saved devices' pictures so My Devices shows them decoded.
    std::function<QCoro::Task<>(QStringList pictures)> warmPictures;
    // Logs in to a saved robot with its family's login (port 22, at most 10 s).
    std::shared_ptr<DeviceSshConnector> deviceConnector;
    // A saved host as the login and the workbench reach it (this computer's own
    // addresses become the loopback address).
    std::function<QCoro::Task<QString>(QString host)> resolveHost;
    // Drops the recorded SSH host key of host:port, once the user accepted the new one.
    std::function<void(QString host, int port)> forgetHostKey;
};

struct DeviceHubLimits {
    // How long the first load waits for the boards catalog, then for the pictures.
    std::chrono::milliseconds catalogWait{1200};
    std::chrono::milliseconds pictureWait{800};
    SavedDeviceReachabilityOptions reachability;
};

// The device hub's state: the page shown, the saved devices with the reachability of
// each card, and the user's actions on My Devices and the connect-new-device page.
// Views bind to its notifying properties; everything runs on the UI thread and every
// continuation checks that the hub is still shown before it changes anything.
class DeviceHubState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Set by the view before start(): the session (its account client), the token
    // (empty while offline) and the boards catalog's products.
    Q_PROPERTY(AccountSession *session READ session WRITE setSession NOTIFY configurationChanged)
    Q_PROPERTY(QString authToken READ authToken WRITE setAuthToken NOTIFY configurationChanged)
    Q_PROPERTY(EmbeddedProductsLoader *embeddedProductsLoader READ embeddedProductsLoader WRITE
                   setEmbeddedProductsLoader NOTIFY configurationChanged)

    Q_PROPERTY(bool signedIn READ signedIn NOTIFY configurationChanged)
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(int deviceCount READ deviceCount NOTIFY changed)
    Q_PROPERTY(bool probing READ probing NOTIFY changed)
    Q_PROPERTY(QString connectionNotice READ connectionNotice NOTIFY changed)
    Q_PROPERTY(QString connectingDeviceId READ connectingDeviceId NOTIFY changed)
    Q_PROPERTY(QVariantMap selectedSeries READ selectedSeries NOTIFY changed)
    Q_PROPERTY(QVariantList productSeries READ productSeries CONSTANT)
    // The device workbench: shown over the pages while a robot's login is held.
    Q_PROPERTY(bool inWorkbench READ inWorkbench NOTIFY changed)
    // {host, username, password, productType, serial, presentation, simulated,
    // generation}; the generation changes when the workbench is built for another login.
    Q_PROPERTY(QVariantMap workbenchConnection READ workbenchConnection NOTIFY changed)
    Q_PROPERTY(DeviceSshSessionHandle *workbenchSession READ workbenchSession NOTIFY changed)
    // {deviceId, host, port, fingerprint} while the last reconnect was refused because the
    // device's host key changed; empty otherwise.
    Q_PROPERTY(QVariantMap hostKeyNotice READ hostKeyNotice NOTIFY changed)
    // The move into a workbench and back: the spring's progress (0 = My Devices or the
    // wizard, 1 = the workbench), whether it runs and which way, where it came from
    // ("wizard" or "myDevices"), and the flying saved card (a card of `cards`, empty:
    // no card flies) with its two window rectangles (null until measured).
    Q_PROPERTY(HeroFlight *workbenchFlight READ workbenchFlight CONSTANT)
    Q_PROPERTY(bool heroTransitionRunning READ heroTransitionRunning NOTIFY changed)
    Q_PROPERTY(bool returningFromWorkbench READ returningFromWorkbench NOTIFY changed)
    Q_PROPERTY(QString workbenchOrigin READ workbenchOrigin NOTIFY changed)
    Q_PROPERTY(QVariantMap heroCard READ heroCard NOTIFY changed)
    Q_PROPERTY(QVariant heroFrom READ heroFrom NOTIFY changed)
    Q_PROPERTY(QVariant heroTo READ heroTo NOTIFY changed)
    // The key the workbench puts on its sidebar product card, and the key of the card
    // the return flight lands on in My Devices.
    Q_PROPERTY(QString workbenchHeroKey READ workbenchHeroKey NOTIFY changed)
    Q_PROPERTY(QString myDevicesHeroKey READ myDevicesHeroKey NOTIFY changed)

public:
    static constexpr auto kRemoveFailedText = "移除设备失败，请稍后重试。";
    static constexpr auto kConnectFailedText = "设备 SSH 连接失败，请确认设备已开机、网络可达，并重试。";

    // For views: the real services are made at start() from the properties above.
    explicit DeviceHubState(QObject *parent = nullptr);
    DeviceHubState(DeviceHubServices services, DeviceHubLimits limits, QObject *parent = nullptr);
    ~DeviceHubState() override;

    AccountSession *session() const { return session_; }
    void setSession(AccountSession *session);
    const QString &authToken() const { return authToken_; }
    void setAuthToken(const QString &token);
    EmbeddedProductsLoader *embeddedProductsLoader() const { return productsLoader_; }
    void setEmbeddedProductsLoader(EmbeddedProductsLoader *loader);

    bool signedIn() const { return !authToken_.isEmpty(); }
    const QString &phase() const { return phase_; }
    QVariantList cards() const;
    int deviceCount() const;
    bool probing() const;
    const QString &connectionNotice() const { return connectionNotice_; }
    const QString &connectingDeviceId() const { return connectingDeviceId_; }
    QVariantMap selectedSeries() const;
    QVariantList productSeries() const;

    bool inWorkbench() const { return inWorkbench_; }
    QVariantMap workbenchConnection() const;
    DeviceSshSessionHandle *workbenchSession() const { return sessionHandle_; }
    const QVariantMap &hostKeyNotice() const { return hostKeyNotice_; }
    const std::shared_ptr<DeviceSshSession> &ownedSession() const { return ownedSession_; }

    SavedDeviceStore *store() const { return store_.get(); }
    SavedDeviceReachability *reachability() const { return reachability_.get(); }

    // Makes the store, reads the pins and, when signed in, loads the saved devices
    // behind the spinner. My Devices' probe passes start when it is first shown.
    Q_INVOKABLE void start();
    // The screen went away: nothing changes any more.
    Q_INVOKABLE void close();

    Q_INVOKABLE void showMyDevices();
    Q_INVOKABLE void showProductSeries();
    Q_INVOKABLE void startDeviceWizard();
    Q_INVOKABLE void selectProductSeries(const QVariantMap &series);
    Q_INVOKABLE void recheck();
    Q_INVOKABLE void togglePin(const QString &id);
    // After the user confirmed; a failed removal shows the notice.
    Q_INVOKABLE void removeDevice(const QString &id);
    Q_INVOKABLE void dismissConnectionNotice();
    // A usable card was tapped: a board opens its experience (or the series page when
    // its product is unknown), a robot is logged in to and its workbench opens.
    // `cardRect` is the tapped card's window rectangle (or null): the hero flight starts there.
    Q_INVOKABLE void connectDevice(const QString &id, const QVariant &cardRect = QVariant());
    // The workbench's way back, given the sidebar product card's window rectangle (or
    // null): the return flight is prepared; false when a move already runs. The view
    // then measures the My Devices card after the next frame and calls runReturnFlight.
    Q_INVOKABLE bool returnFromWorkbench(const QVariant &productCardRect = QVariant());
    // Flies back onto `savedCardRect` (or nowhere) and, once landed, closes the login.
    Q_INVOKABLE void runReturnFlight(const QVariant &savedCardRect = QVariant());
    // The entry's destination, measured after the workbench's first frame.
    Q_INVOKABLE void setHeroDestination(const QVariant &productCardRect);
    // A reconnect refused for its login: the login the user typed into the dialog.
    Q_INVOKABLE void connectWithLogin(const QString &id, const QString &username, const QString &password);
    // After the user compared the new key's fingerprint: forgets the recorded key and
    // connects again.
    Q_INVOKABLE void forgetHostKeyAndRetry();
    // The board product of a saved board (an embeddedProduct value), or undefined.
    Q_INVOKABLE QVariant embeddedProduct(const QString &productId) const;
    // A board product opened in the boards experience: remembered first in My Devices.
    Q_INVOKABLE void rememberEmbeddedProduct(const QVariant &product);
    // Moves into the workbench of a device with an open login (the setup wizard's
    // hand-over and a successful reconnect); the hub owns the login from here.
    struct WorkbenchEntry {
        bool simulated = false;
        bool record = true;
        // The saved card the flight starts from (a reconnect from My Devices).
        std::optional<SavedDevice> heroSaved;
        std::optional<QRectF> heroFrom;
    };
    void enterWorkbench(std::shared_ptr<DeviceSshSession> session, WorkbenchEntry entry);
    void enterWorkbench(std::shared_ptr<DeviceSshSession> session, bool simulated)
    {
        enterWorkbench(std::move(session), WorkbenchEntry{simulated});
    }

    HeroFlight *workbenchFlight() const { return workbenchFlight_; }
    bool heroTransitionRunning() const { return heroTransitionRunning_; }
    bool returningFromWorkbench() const { return returningFromWorkbench_; }
    const QString &workbenchOrigin() const { return workbenchOrigin_; }
    QVariantMap heroCard() const;
    QVariant heroFrom() const;
    QVariant heroTo() const;
    QString workbenchHeroKey() const;
    QString myDevicesHeroKey() const;
    // The setup wizard's hand-over from QML: the hub takes the login the handle carries.
    Q_INVOKABLE void takeOverWizardSession(DeviceSshSessionHandle *session, bool simulated);

Q_SIGNALS:
    void configurationChanged();
    void changed();
    // The board's product, to open in the boards experience.
    void embeddedProductRequested(const QString &productId, const QVariant &cardRect, const QString &deviceId);
    // The family's login was refused: the view asks for the device's login, the saved
    // user name filled in, and answers through connectWithLogin.
    void loginRequested(const QString &deviceId, const QString &address, const QString &username);
    // A card flies into the workbench: the view measures the sidebar card after the
    // workbench's first frame and answers through setHeroDestination.
    void heroDestinationWanted();

private:
    void makeServices();
    void onStoreChanged();
    QCoro::Task<> loadSavedDevices();
    void setPhase(const QString &phase);
    std::optional<SavedDevice> deviceById(const QString &id) const;
    QVariantMap cardFor(const SavedDevice &saved) const;
    QCoro::Task<> reconnect(SavedDevice device, bool simulated, std::optional<QRectF> cardRect,
                            std::optional<DeviceSshCredentials> login);
    void onWorkbenchFlightFinished();
    QCoro::Task<> probeWorkbenchSimulator(QString host, int generation);
    void replaceOwnedSession(std::shared_ptr<DeviceSshSession> session);

    DeviceHubServices services_;
    DeviceHubLimits limits_;
    bool injected_ = false;
    QPointer<AccountSession> session_;
    QString authToken_;
    QPointer<EmbeddedProductsLoader> productsLoader_;
    std::unique_ptr<SavedDeviceStore> store_;
    std::unique_ptr<SavedDeviceReachability> reachability_;
    std::shared_ptr<MyDevicesProbeCache> probeCache_ = std::make_shared<MyDevicesProbeCache>();
    QString phase_ = QStringLiteral("myDevices");
    ProductSeries selectedSeries_;
    QString connectionNotice_;
    QString connectingDeviceId_;
    int connectGeneration_ = 0;
    std::shared_ptr<DeviceSshSession> ownedSession_;
    QPointer<DeviceSshSessionHandle> sessionHandle_;
    bool inWorkbench_ = false;
    bool workbenchSimulated_ = false;
    QString workbenchHost_;
    int workbenchGeneration_ = 0;
    QVariantMap hostKeyNotice_;
    HeroFlight *workbenchFlight_ = nullptr;
    bool heroTransitionRunning_ = false;
    bool returningFromWorkbench_ = false;
    QString workbenchOrigin_ = QStringLiteral("wizard");
    std::optional<SavedDevice> heroSaved_;
    std::optional<QRectF> heroFrom_;
    std::optional<QRectF> heroTo_;
    bool shown_ = true;
    bool started_ = false;
};
