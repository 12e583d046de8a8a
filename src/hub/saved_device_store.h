#pragma once

#include "auth/client/auth_api.h"
#include "common/saved_device.h"
#include "device_setup/catalog/pinned_devices_store.h"
#include "device_setup/discovery/discovered_device.h"
#include "device_setup/login/device_ssh_credentials.h"
#include "embedded/catalog/embedded_catalog.h"
#include "hub/hub_clock.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// What the store is made with. The getters are read again at every call, so a store
// follows the session it was made for.
struct SavedDeviceStoreServices {
    std::function<AuthApi *()> authClient;
    // The session token; none while offline.
    std::function<std::optional<QString>()> accessToken;
    // Every product of the boards catalog.
    std::function<QCoro::Task<QList<EmbeddedProductPtr>>()> embeddedProductLoader;
    std::shared_ptr<PinnedDevicesStore> pins;
    std::shared_ptr<HubClock> clock;
    // Completes once this computer's own addresses are known (so saved hosts that are
    // ours resolve to the loopback address later); empty: the process-wide resolver.
    std::function<QCoro::Task<>()> ensureOwnAddressesLoaded;
};

// The hub's memory of devices: the network robots the user connected to and the board
// products the user opened (both kept in step with the account), the pinned ones, and
// the boards catalog's products by id. Lives on the UI thread; every change emits
// changed() until the store is disposed.
class SavedDeviceStore : public QObject {
    Q_OBJECT
public:
    static constexpr auto kRobotSeries = "jetson-raspberry-pi";
    static constexpr auto kBoardSeries = "embedded";

    explicit SavedDeviceStore(SavedDeviceStoreServices services, QObject *parent = nullptr);

    const QList<SavedDevice> &devices() const { return devices_; }
    const QSet<QString> &pinnedIds() const { return pinnedIds_; }
    const QHash<QString, EmbeddedProductPtr> &embeddedProducts() const { return embeddedProducts_; }
    EmbeddedProductPtr embeddedProduct(const QString &productId) const { return embeddedProducts_.value(productId); }
    bool isDisposed() const { return disposed_; }

    // Replaces the list by the account's robots and boards (offline or unreachable:
    // keeps the robots already listed and drops the boards).
    QCoro::Task<> loadAll();
    // Fills the products by id once; a failed load changes nothing.
    QCoro::Task<> loadEmbeddedProducts();
    QCoro::Task<> loadPins();

    // A robot the user just logged in to: first in the list, written to the account.
    void recordConnectedDevice(const DiscoveredDevice &device, const DeviceSshCredentials &credentials);
    // A board product the user just opened: first in the list, written to the account.
    void rememberEmbeddedProduct(const EmbeddedProductPtr &product);
    // Removes the entry at once and from the account; true when the account removed
    // it. On failure only this entry (at its old place) and its pin come back.
    QCoro::Task<bool> remove(SavedDevice device);
    void togglePin(const QString &id);

    // Notifies nobody any more; account reads stop before their next attempt.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<std::optional<std::vector<SavedDevice>>> listSeries(QString series);
    std::optional<QString> loggedInToken() const;
    void savePins();
    void notify();

    SavedDeviceStoreServices services_;
    QList<SavedDevice> devices_;
    QHash<QString, EmbeddedProductPtr> embeddedProducts_;
    QSet<QString> pinnedIds_;
    bool disposed_ = false;
};
