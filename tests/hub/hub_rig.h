/*
 * Builds a hub whose account, clock, catalog, probes and device logins are scripted in memory, so
 * a test decides what is answered and when. The rig's constructor wires the services as closures
 * over its own members, which lets a test change a token, a product list or a reachable host later
 * and have the next call see it. For that reason the rig must outlive the hub that start()
 * returns. Gates hold a chosen answer back until the test opens them, and the free functions build
 * sample devices and read the hub's cards.
 */
#pragma once

#include "hub/device_hub_state.h"

#include "reachability_test_support.h"
#include "scripted_account.h"
#include "support/closing_ssh_connection.h"

#include <QTemporaryDir>

#include <functional>
#include <stdexcept>

// A hub over a scripted account, a fake clock and probes that find nothing unless told;
// shared by the state's tests, the reconnect tests and the view tests.
inline const QDateTime kNow(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc());

// Logs in to every device unless `failure` is set (then it throws it), optionally
// after `gate` opens; records the targets and the connections it handed out.
class ScriptedDeviceConnector : public DeviceSshConnector {
public:
    std::vector<DiscoveredDevice> targets;
    // Kept as passed in, so an empty entry shows that the hub offered no login of its own.
    std::vector<std::optional<DeviceSshCredentials>> logins;
    std::vector<std::shared_ptr<ClosingSshConnection>> connections;
    // Expected to throw; if it returns normally, the login goes on and succeeds.
    std::function<void()> failure;
    // Not owned: the gate has to live as long as a login may wait on it.
    TestGate *gate = nullptr;

    QCoro::Task<std::shared_ptr<DeviceSshSession>> connect(DiscoveredDevice device,
                                                           std::optional<DeviceSshCredentials> login) override
    {
        // Recorded before the gate, so a test can see that a login was attempted while it is still
        // held back.
        targets.push_back(device);
        logins.push_back(login);
        if (gate)
            co_await gate->wait();
        // Runs after the gate, so a test can also delay a failure.
        if (failure)
            failure();
        auto connection = std::make_shared<ClosingSshConnection>();
        connections.push_back(connection);
        co_return std::make_shared<DeviceSshSession>(
            device, login.value_or(DeviceSshCredentials{QStringLiteral("jet"), QStringLiteral("pw")}), connection);
    }
};

inline SavedDevice robot(QString id, QString serial, QString host, QDateTime at = kNow.addSecs(-3 * 3600))
{
    return SavedDevice{id, QStringLiteral("jetson-raspberry-pi"), QStringLiteral("JETSON_NANO"), serial, host, 9027,
                       QStringLiteral("jet"), at};
}

inline SavedDevice board(QString id, QString product)
{
    // A board has no network address, so dashes and a 0 fill the connection fields, and the
    // product stands in for the serial too.
    return SavedDevice{id, QStringLiteral("embedded"), product, product, QStringLiteral("-"), 0, QStringLiteral("-"),
                       kNow.addDays(-2)};
}

inline EmbeddedProductPtr product(QString id, QString title, QString image = QString())
{
    auto made = std::make_shared<EmbeddedProduct>();
    made->id = id;
    made->title = title;
    if (!image.isEmpty())
        made->image = image;
    return made;
}

class HubRig {
public:
    HubRig()
    {
        pinsPath = dir.filePath(QStringLiteral("pins.json"));
        // These closures read the members when called, so resetting the token signs the rig out
        // for later calls.
        services.store.authClient = [this] { return &account; };
        services.store.accessToken = [this] { return token; };
        // The captured pointer lives in the stored function, not in the coroutine, so that
        // function must stay alive while the gate holds the task. The products are read after the
        // gate, as they are at that moment.
        services.store.embeddedProductLoader = [this]() -> QCoro::Task<QList<EmbeddedProductPtr>> {
            if (catalogGate)
                co_await catalogGate->wait();
            co_return products;
        };
        services.store.pins = std::make_shared<FilePinnedDevicesStore>(pinsPath);
        // One clock serves the store, the reachability checks and the discoverer, so their
        // timeouts run in one shared virtual time.
        services.store.clock = clock;
        services.store.ensureOwnAddressesLoaded = []() -> QCoro::Task<> { co_return; };
        services.reachability.clock = clock;
        services.reachability.discoverer = std::make_shared<ScriptedDiscoverer>(clock);
        services.reachability.savedDeviceProbe = [this](SavedDevice device) -> QCoro::Task<SavedDeviceProbeAnswer> {
            co_return reachableHosts.contains(device.host) ? SavedDeviceProbeAnswer::Reachable
                                                           : SavedDeviceProbeAnswer::Unreachable;
        };
        services.reachability.simulatorProbe = [](QString) -> QCoro::Task<bool> { co_return false; };
        services.reachability.resolveCandidates = [](QString host) -> QCoro::Task<QStringList> {
            co_return QStringList{host};
        };
        services.deviceConnector = connector;
        services.resolveHost = [](QString host) -> QCoro::Task<QString> { co_return host; };
        services.forgetHostKey = [this](QString host, int port) { forgotten.append(host + u':' + QString::number(port)); };
        services.warmPictures = [this](QStringList pictures) -> QCoro::Task<> {
            // Noted before the gate, so the requested pictures can be read while warming is
            // stalled.
            warmed = pictures;
            if (pictureGate)
                co_await pictureGate->wait();
        };
    }

    // Pass false to get a hub that is not yet started, as the view tests do before they load it.
    // Set the token first, since it is handed to the hub here; a missing one is passed as an empty
    // string.
    std::unique_ptr<DeviceHubState> start(bool startNow = true)
    {
        DeviceHubLimits limits;
        auto hub = std::make_unique<DeviceHubState>(services, limits);
        hub->setAuthToken(token.value_or(QString()));
        if (startNow)
            hub->start();
        return hub;
    }

    // False means the clock's limits ran out before the phase was reached.
    bool runUntilPhase(DeviceHubState &hub, const QString &phase)
    {
        return clock->runUntil([&] { return hub.phase() == phase; });
    }

    QTemporaryDir dir;
    QString pinsPath;
    ScriptedAccount account;
    std::optional<QString> token = QStringLiteral("tok");
    std::shared_ptr<FakeHubClock> clock = std::make_shared<FakeHubClock>(kNow);
    QList<EmbeddedProductPtr> products;
    TestGate *catalogGate = nullptr;
    TestGate *pictureGate = nullptr;
    QStringList warmed;
    QSet<QString> reachableHosts;
    std::shared_ptr<ScriptedDeviceConnector> connector = std::make_shared<ScriptedDeviceConnector>();
    QStringList forgotten;
    // Declared last so that it is destroyed first, before the members its closures point to.
    DeviceHubServices services;
};

inline QStringList cardIds(const DeviceHubState &hub)
{
    QStringList ids;
    for (const QVariant &card : hub.cards())
        ids.append(card.toMap().value(QStringLiteral("id")).toString());
    return ids;
}

// An unknown id gives an empty map, so reading a field of it yields an invalid value instead of
// failing.
inline QVariantMap cardOf(const DeviceHubState &hub, const QString &id)
{
    for (const QVariant &card : hub.cards())
        if (card.toMap().value(QStringLiteral("id")).toString() == id)
            return card.toMap();
    return {};
}

// Every discovery scan hears the devices: the first list after 100 ms, the next 200 ms later.
inline void answerDiscovery(HubRig &rig, QList<DiscoveredDevice> first, QList<DiscoveredDevice> then = {})
{
    // The cast is unchecked and holds only while the rig still has its scripted discoverer. The
    // script is set on the shared object and ignores the scan's number.
    auto discoverer = std::static_pointer_cast<ScriptedDiscoverer>(rig.services.reachability.discoverer);
    discoverer->script = [first, then](int) {
        ScriptedDiscoverer::Scan scan;
        scan.snapshots.push_back({100, first});
        if (!then.isEmpty())
            scan.snapshots.push_back({200, then});
        return scan;
    };
}
