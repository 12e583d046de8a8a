#pragma once

#include "auth/account_session.h"
#include "hub/embedded_products_loader.h"
#include "hub/my_devices_probe_cache.h"
#include "hub/product_series_catalog.h"
#include "hub/saved_device_reachability.h"
#include "hub/saved_device_store.h"

#include <QObject>
#include <QPointer>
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

public:
    static constexpr auto kRemoveFailedText = "移除设备失败，请稍后重试。";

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
    // its product is unknown), a robot asks for its reconnect.
    Q_INVOKABLE void connectDevice(const QString &id);

Q_SIGNALS:
    void configurationChanged();
    void changed();
    // The board's product, to open in the boards experience.
    void embeddedProductRequested(const QString &productId);
    // The saved robot at its confirmed address, and whether it is a simulator.
    void savedRobotConnectRequested(const QVariantMap &device, bool simulated);

private:
    void makeServices();
    void onStoreChanged();
    QCoro::Task<> loadSavedDevices();
    void setPhase(const QString &phase);
    std::optional<SavedDevice> deviceById(const QString &id) const;
    QVariantMap cardFor(const SavedDevice &saved) const;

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
    bool shown_ = true;
    bool started_ = false;
};
