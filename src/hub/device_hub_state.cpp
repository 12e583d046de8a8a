/*
 * Drives the device hub from the first load of saved devices to an open workbench and back, and
 * turns the store's and the reachability checker's data into maps for the views. start() builds
 * the services, the store and the reachability checker in that order, and most later actions look
 * a device up in the store and then move phase_ or begin a login. A reconnect runs as a coroutine
 * that ends in enterWorkbench(), which takes over the session and starts the flight;
 * returnFromWorkbench() and then runReturnFlight() lead back, and the landing closes the login.
 * Coroutines hold the hub through a QPointer and compare generation numbers, so that a late result
 * does not alter newer state. close() clears shown_, which is not set again, so a closed hub stays
 * closed.
 */
#include "hub/device_hub_state.h"

#include "hub/saved_device_discovery.h"

#include "device_setup/catalog/device_product_presentation.h"
#include "device_setup/discovery/system_udp_device_discoverer.h"
#include "device_setup/login/device_identity.h"
#include "device_setup/login/device_ssh_session.h"
#include "device_setup/login/local_host_resolver.h"
#include "device_setup/login/simulator_probe.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_known_hosts.h"
#include "device_tools/ssh/ssh_messages.h"
#include "embedded/experience/embedded_product_value.h"
#include "hub/hub_picture_warmer.h"
#include "common/relative_time_text.h"
#include "hub/saved_robot_probe.h"
#include "hub/time_limited.h"

#include <QHostAddress>

#include <algorithm>

namespace {

// The enum goes over as an int and the card key as the computed effectiveCardKey(), so the view
// needs no C++ type to read the map.
QVariantMap presentationToVariant(const DeviceProductPresentation &presentation)
{
    return QVariantMap{{QStringLiteral("identifier"), presentation.identifier},
                       {QStringLiteral("displayName"), presentation.displayName},
                       {QStringLiteral("imageAsset"), presentation.imageAsset},
                       {QStringLiteral("imageFit"), int(presentation.imageFit)},
                       {QStringLiteral("imageScale"), presentation.imageScale},
                       {QStringLiteral("cardKey"), presentation.effectiveCardKey()}};
}

// Started and not awaited: a close never holds up the hub.
QCoro::Task<> closeSession(std::shared_ptr<DeviceSshSession> session)
{
    // Callers may pass an empty pointer. Otherwise the parameter, kept in the coroutine frame,
    // holds the session alive until its close has completed, even though the hub has dropped it by
    // then.
    if (!session)
        co_return;
    auto closing = session->close();
    co_await closing;
}

// Probing leaves the switch and shares the final return, so a value outside the enum would also
// read as "probing".
QString reachName(SavedDeviceReach reach)
{
    switch (reach) {
    case SavedDeviceReach::Online: return QStringLiteral("online");
    case SavedDeviceReach::Offline: return QStringLiteral("offline");
    case SavedDeviceReach::Local: return QStringLiteral("local");
    case SavedDeviceReach::Probing: break;
    }
    return QStringLiteral("probing");
}

// A missing loader gives an empty product list instead of a failure. The loader is checked once,
// before the load begins.
QCoro::Task<QList<EmbeddedProductPtr>> loadProducts(QPointer<EmbeddedProductsLoader> loader)
{
    if (!loader)
        co_return QList<EmbeddedProductPtr>{};
    auto loading = loader->load();
    co_return co_await loading;
}

// Shows the removal's failure unless the hub went away meanwhile.
QCoro::Task<> reportFailedRemoval(QPointer<DeviceHubState> hub, QCoro::Task<bool> removing,
                                  std::function<void()> report)
{
    // The removal task lives in this coroutine's frame, so the caller can discard the returned
    // task and the wait still goes on. The hub pointer is tested after the wait because the hub
    // may have been destroyed during it.
    const bool removed = co_await std::move(removing);
    if (!removed && hub)
        report();
}

// Accepts just QRectF and QRect with a positive width and height. Undefined, null, another type,
// or a card measured as 0 by 40 gives nullopt, which the flight code reads as "not measured".
std::optional<QRectF> rectFromValue(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QRectF>() || value.metaType() == QMetaType::fromType<QRect>()) {
        const QRectF rect = value.toRectF();
        if (rect.width() > 0 && rect.height() > 0)
            return rect;
    }
    return std::nullopt;
}

// A missing rectangle becomes a variant holding nullptr, which QML sees as null; an empty QVariant
// would arrive there as undefined.
QVariant rectToValue(const std::optional<QRectF> &rect)
{
    return rect ? QVariant(*rect) : QVariant::fromValue(nullptr);
}

// Gives a task without a result the value true, so that it can be passed to withinTimeLimit() in
// loadSavedDevices(). An exception from the work passes through unchanged.
QCoro::Task<bool> finished(QCoro::Task<> work)
{
    co_await std::move(work);
    co_return true;
}

} // namespace

// The flight is a child of the hub and exists from construction, before start(), so the constant
// workbenchFlight property has an object to return from the beginning.
DeviceHubState::DeviceHubState(QObject *parent) : QObject(parent), workbenchFlight_(new HeroFlight(this))
{
    connect(workbenchFlight_, &HeroFlight::finished, this, &DeviceHubState::onWorkbenchFlightFinished);
}

// Setting injected_ makes makeServices() leave the given services exactly as they are, including
// any that are empty; that is why several callers test a service before using it.
DeviceHubState::DeviceHubState(DeviceHubServices services, DeviceHubLimits limits, QObject *parent)
    : QObject(parent), services_(std::move(services)), limits_(limits), injected_(true),
      workbenchFlight_(new HeroFlight(this))
{
    connect(workbenchFlight_, &HeroFlight::finished, this, &DeviceHubState::onWorkbenchFlightFinished);
}

DeviceHubState::~DeviceHubState()
{
    // Runs while the members still exist: it closes a held login and cuts the store's signals
    // before either is destroyed. After an earlier close() this call does nothing.
    close();
}

void DeviceHubState::setSession(AccountSession *session)
{
    if (session_ == session)
        return;
    session_ = session;
    Q_EMIT configurationChanged();
}

// Both signals are needed: signedIn notifies through configurationChanged, while the "removable"
// entry of each card depends on the token and is refreshed through changed. A token set after
// start() does not begin a load, because start() looks at it once.
void DeviceHubState::setAuthToken(const QString &token)
{
    if (authToken_ == token)
        return;
    authToken_ = token;
    Q_EMIT configurationChanged();
    Q_EMIT changed();
}

void DeviceHubState::setEmbeddedProductsLoader(EmbeddedProductsLoader *loader)
{
    if (productsLoader_ == loader)
        return;
    productsLoader_ = loader;
    Q_EMIT configurationChanged();
}

// The store's callbacks read session_, authToken_ and productsLoader_ at the time of each call,
// not now, so a value set later by the view is picked up. They capture a QPointer because they are
// kept outside this object and may be called after it is gone.
void DeviceHubState::makeServices()
{
    QPointer<DeviceHubState> self(this);
    if (!injected_) {
        services_.store.authClient = [self]() -> AuthApi * {
            return self && self->session_ ? self->session_->authClient() : nullptr;
        };
        services_.store.accessToken = [self]() -> std::optional<QString> {
            if (!self || self->authToken_.isEmpty())
                return std::nullopt;
            return self->authToken_;
        };
        services_.store.embeddedProductLoader = [self] {
            return loadProducts(self ? self->productsLoader_ : nullptr);
        };
        services_.reachability.discoverer = std::make_shared<SystemUdpDeviceDiscoverer>(std::chrono::seconds(5));
        services_.reachability.simulatorProbe = [](QString host) { return probeIsSimulator(std::move(host)); };
        // Probing has its own connector with a 4 second limit, apart from the 10 second one used
        // for a real login below, so an unreachable robot holds up a probe for less time than a
        // login the user asked for.
        auto connector = std::make_shared<SystemDeviceSshConnector>(
            DeviceSshCredentialStore::builtIn(), std::make_shared<ClientSshConnector>(), 22, std::chrono::seconds(4));
        auto simulatorProbe = services_.reachability.simulatorProbe;
        services_.reachability.savedDeviceProbe = [connector, simulatorProbe](SavedDevice device) {
            return probeSavedRobot(std::move(device), connector, simulatorProbe);
        };
        services_.warmPictures = warmHubPictures;
        services_.deviceConnector = std::make_shared<SystemDeviceSshConnector>(
            DeviceSshCredentialStore::builtIn(), ClientSshConnector::shared(), 22, std::chrono::seconds(10));
        services_.resolveHost = [](QString host) { return LocalHostResolver::instance().resolveAsync(std::move(host)); };
        services_.forgetHostKey = [](QString host, int port) { SshKnownHosts::shared()->forget(host, port); };
    }
}

void DeviceHubState::start()
{
    // A second call would replace the store and the reachability checker while coroutines may
    // still be using them.
    if (started_)
        return;
    started_ = true;
    makeServices();
    store_ = std::make_unique<SavedDeviceStore>(services_.store);
    connect(store_.get(), &SavedDeviceStore::changed, this, &DeviceHubState::onStoreChanged);
    reachability_ = std::make_unique<SavedDeviceReachability>(services_.reachability, limits_.reachability, probeCache_);
    connect(reachability_.get(), &SavedDeviceReachability::changed, this, &DeviceHubState::changed);

    // The phase has to be "loading" before the coroutine is called, since a QCoro task runs at
    // once up to its first suspension. A store change during the load then does not reach the
    // reachability checker; the first setPhase() to My Devices hands it the list.
    if (signedIn()) {
        phase_ = QStringLiteral("loading");
        loadSavedDevices();
    } else {
        // Signed out there is no load to wait for and phase_ starts as "myDevices", so the store's
        // current list goes to the reachability checker straight away.
        reachability_->setDevices(store_->devices());
    }
    store_->loadPins();
    Q_EMIT changed();
}

void DeviceHubState::close()
{
    if (!shown_)
        return;
    // Cleared before anything is torn down, so that callbacks set off by the steps below find the
    // hub closed and return. Either pointer may still be null when start() was not called.
    shown_ = false;
    replaceOwnedSession(nullptr);
    if (reachability_)
        reachability_->close();
    if (store_) {
        // Disconnected before dispose(), so nothing the store signals while it shuts down comes
        // back into onStoreChanged().
        disconnect(store_.get(), nullptr, this, nullptr);
        store_->dispose();
    }
}

// Uses reachability_ without a test: start() creates it right after connecting this slot and asks
// nothing of the store in between.
void DeviceHubState::onStoreChanged()
{
    if (!shown_)
        return;
    // My Devices probes once it is shown; later lists re-probe when their signature moved.
    if (phase_ != QLatin1String("loading"))
        reachability_->setDevices(store_->devices());
    Q_EMIT changed();
}

// Loads in three stages: the saved list, the board catalog, then the pictures. The last two are
// time-limited, so with the default limits they add at most about 1200 + 800 = 2000 ms after the
// list before My Devices appears. The list itself has no limit here.
QCoro::Task<> DeviceHubState::loadSavedDevices()
{
    QPointer<DeviceHubState> self(this);
    auto loading = store_->loadAll();
    co_await loading;
    // The order of this test matters: shown_ is a member and may be read only once self has proved
    // that the hub still exists.
    if (!self || !shown_)
        co_return;

    // Only boards take their picture from the catalog; without a board in the list the catalog
    // wait is skipped.
    const bool anyBoard = std::any_of(store_->devices().cbegin(), store_->devices().cend(), isSavedBoard);
    auto clock = services_.store.clock ? services_.store.clock : HubClock::system();
    if (anyBoard) {
        // A slow catalog only ends this wait; its products arrive later through the store.
        auto products = withinTimeLimit(finished(store_->loadEmbeddedProducts()), limits_.catalogWait, clock);
        co_await products;
        if (!self || !shown_)
            co_return;
    }

    QStringList pictures;
    // Collects each picture once, so three robots of the same product warm one image. A board
    // whose product has not arrived adds nothing, and its card falls back to the general board
    // picture in cardFor().
    for (const SavedDevice &device : store_->devices()) {
        QString picture;
        if (isSavedBoard(device)) {
            if (const EmbeddedProductPtr product = store_->embeddedProduct(device.serial))
                picture = embeddedProductPresentation(*product).imageAsset;
        } else {
            picture = presentationForDevice(savedDeviceAsDiscovered(device)).imageAsset;
        }
        if (!picture.isEmpty() && !pictures.contains(picture))
            pictures.append(picture);
    }
    if (!pictures.isEmpty() && services_.warmPictures) {
        auto warming = withinTimeLimit(finished(services_.warmPictures(pictures)), limits_.pictureWait, clock);
        co_await warming;
        if (!self || !shown_)
            co_return;
    }
    setPhase(QStringLiteral("myDevices"));
}

// firstShown has to be worked out before phase_ is overwritten. It is true for the step from
// "loading" to "myDevices" alone, which is where the first list is handed over for probing;
// returning from the series page later does not hand it over again.
void DeviceHubState::setPhase(const QString &phase)
{
    if (!shown_)
        return;
    const bool firstShown = phase == QLatin1String("myDevices") && phase_ == QLatin1String("loading");
    phase_ = phase;
    if (firstShown && reachability_)
        reachability_->setDevices(store_->devices());
    Q_EMIT changed();
}

void DeviceHubState::showMyDevices()
{
    // setPhase() signals even when the phase stays the same, so this test spares the views a
    // needless refresh.
    if (phase_ != QLatin1String("myDevices"))
        setPhase(QStringLiteral("myDevices"));
}

void DeviceHubState::showProductSeries()
{
    setPhase(QStringLiteral("series"));
}

void DeviceHubState::startDeviceWizard()
{
    // Stored before setPhase(), so the one changed signal already shows the new series together
    // with the new page.
    selectedSeries_ = jetsonProductSeries();
    setPhase(QStringLiteral("wizard"));
}

void DeviceHubState::selectProductSeries(const QVariantMap &series)
{
    selectedSeries_ = ProductSeries::fromVariant(series);
    // The page follows from the series id, so a map without a usable id decides the page as well
    // as making selectedSeries() return an empty map.
    setPhase(hubPhaseForSeries(selectedSeries_.id));
}

QVariantMap DeviceHubState::selectedSeries() const
{
    return selectedSeries_.id.isEmpty() ? QVariantMap() : selectedSeries_.toVariant();
}

QVariantList DeviceHubState::productSeries() const
{
    QVariantList list;
    for (const ProductSeries &series : productSeriesCatalog())
        list.append(series.toVariant());
    return list;
}

void DeviceHubState::recheck()
{
    if (reachability_)
        reachability_->probeAll(true);
}

void DeviceHubState::togglePin(const QString &id)
{
    if (store_)
        store_->togglePin(id);
}

// Needs a signed-in account and an id that is still in the list; otherwise nothing happens. A
// successful removal changes nothing here, as the new list comes through the store, while a failed
// one sets the notice.
void DeviceHubState::removeDevice(const QString &id)
{
    if (!store_ || !signedIn())
        return;
    const std::optional<SavedDevice> device = deviceById(id);
    if (!device)
        return;
    QPointer<DeviceHubState> self(this);
    reportFailedRemoval(self, store_->remove(*device), [self] {
        if (!self || !self->shown_)
            return;
        self->connectionNotice_ = QString::fromUtf8(kRemoveFailedText);
        Q_EMIT self->changed();
    });
}

void DeviceHubState::dismissConnectionNotice()
{
    // The host-key details go together with the text. After this forgetHostKeyAndRetry() has no
    // device to retry and returns at once.
    connectionNotice_.clear();
    hostKeyNotice_.clear();
    Q_EMIT changed();
}

// connectingDeviceId_ acts as the lock: while it holds an id, a tap on any card is ignored, so one
// login runs at a time.
void DeviceHubState::connectDevice(const QString &id, const QVariant &cardRect)
{
    if (!store_ || !connectingDeviceId_.isEmpty())
        return;
    const std::optional<SavedDevice> device = deviceById(id);
    if (!device)
        return;
    // Boards have no SSH login, so they leave here without touching connectingDeviceId_.
    if (isSavedBoard(*device)) {
        if (store_->embeddedProduct(device->serial))
            Q_EMIT embeddedProductRequested(device->serial, cardRect, device->id);
        else
            setPhase(QStringLiteral("series"));
        return;
    }
    // The resolved device may carry a newer address than the saved record. An empty login leaves
    // the choice of credentials to the connector.
    reconnect(reachability_->resolvedDevice(*device), reachability_->isSimulator(device->id), rectFromValue(cardRect),
              std::nullopt);
}

// The user name is trimmed and the password is passed on exactly as typed, since spaces can belong
// to it. No card rectangle is given, so this entry does not ask the view for a flight destination.
void DeviceHubState::connectWithLogin(const QString &id, const QString &username, const QString &password)
{
    if (!store_ || !connectingDeviceId_.isEmpty() || username.trimmed().isEmpty())
        return;
    const std::optional<SavedDevice> device = deviceById(id);
    if (!device || isSavedBoard(*device))
        return;
    reconnect(reachability_->resolvedDevice(*device), reachability_->isSimulator(device->id), std::nullopt,
              DeviceSshCredentials{username.trimmed(), password});
}

// Arguments are taken by value because the coroutine outlives its caller, whose SavedDevice is a
// local. The path is: mark the card as connecting, resolve the host, log in, then end in a
// workbench, a login request or a notice.
QCoro::Task<> DeviceHubState::reconnect(SavedDevice device, bool simulated, std::optional<QRectF> cardRect,
                                        std::optional<DeviceSshCredentials> login)
{
    QPointer<DeviceHubState> self(this);
    // Each attempt keeps its own number. After each wait it is compared with the current one, and
    // an attempt that no longer matches leaves the hub's state alone.
    const int generation = ++connectGeneration_;
    connectingDeviceId_ = device.id;
    connectionNotice_.clear();
    hostKeyNotice_.clear();
    Q_EMIT changed();

    auto resolving = services_.resolveHost(device.host);
    const QString resolvedHost = co_await resolving;
    if (!self || !shown_ || generation != connectGeneration_)
        co_return;

    // The workbench names the saved address; the login goes where this computer reaches it.
    const DiscoveredDevice shown{device.productType, device.serial, hostAddressOrLoopback(device.host), device.port,
                                 services_.store.clock ? services_.store.clock->now() : QDateTime::currentDateTime(),
                                 false};
    // Starts as a copy, so the two differ in the address alone; shown is what the workbench will
    // display and target is what the connector dials.
    DiscoveredDevice target = shown;
    target.address = hostAddressOrLoopback(resolvedHost);

    // These locals carry the outcome out of the try block: a set session means success, otherwise
    // failure holds the text, and hostKey is filled in just for a changed key.
    std::shared_ptr<DeviceSshSession> session;
    QString failure;
    QVariantMap hostKey;
    bool loginRefused = false;
    try {
        auto connecting = services_.deviceConnector->connect(target, login);
        session = co_await connecting;
    } catch (const DeviceSshHostKeyChangedException &error) {
        failure = error.message();
        hostKey = QVariantMap{{QStringLiteral("deviceId"), device.id},
                              {QStringLiteral("host"), error.change().host},
                              {QStringLiteral("port"), error.change().port},
                              {QStringLiteral("fingerprint"), error.change().fingerprint}};
    } catch (const DeviceSshConnectionException &error) {
        failure = error.message();
        // A refused login is recognised by its message text. If the connector reported it with
        // other words than kLoginFailed, the user would see a notice instead of the login dialog.
        loginRefused = failure == SshMessages::kLoginFailed;
    } catch (...) {
        failure = QString::fromUtf8(kConnectFailedText);
    }
    // A login that nothing waits for any more is closed. So is one that completes while
    // a workbench is already shown (reached through the wizard meanwhile): taking it
    // would tear down the terminals and editors the user is working in.
    if (!self || !shown_ || generation != connectGeneration_ || (session && inWorkbench_)) {
        // Reached with the current attempt when a workbench opened in the meantime: the card must
        // stop showing as connecting, or the lock in connectDevice() would stay closed.
        if (self && shown_ && generation == connectGeneration_) {
            connectingDeviceId_.clear();
            Q_EMIT changed();
        }
        if (session) {
            auto closing = session->close();
            co_await closing;
        }
        co_return;
    }
    // Releases the lock for success and failure alike. No signal is sent here because each path
    // below sends its own, the successful one inside enterWorkbench().
    connectingDeviceId_.clear();
    if (!session) {
        // A refused login is asked for (the saved user filled in) rather than reported.
        if (loginRefused) {
            Q_EMIT changed();
            // The id is already cleared at this point, so a view that answers directly with
            // connectWithLogin() is not turned away as a second attempt.
            Q_EMIT loginRequested(device.id, device.host, device.username);
            co_return;
        }
        connectionNotice_ = failure;
        hostKeyNotice_ = hostKey;
        Q_EMIT changed();
        co_return;
    }
    // The session names the login target; the workbench shows the saved address.
    auto handedOver = std::make_shared<DeviceSshSession>(shown, session->credentials(), session->connection());
    // The new session object wraps the same connection as the one just opened, so the first is not
    // closed here; closing it would end the login being handed over.
    enterWorkbench(std::move(handedOver), WorkbenchEntry{simulated, true, device, cardRect});
}

// Ownership passes to the hub in every case: a session that arrives after close() is closed here
// instead of being left open.
void DeviceHubState::enterWorkbench(std::shared_ptr<DeviceSshSession> session, WorkbenchEntry entry)
{
    if (!shown_ || !session) {
        closeSession(std::move(session));
        return;
    }
    replaceOwnedSession(session);
    if (entry.record && store_)
        store_->recordConnectedDevice(session->device(), session->credentials());
    inWorkbench_ = true;
    // Everything the views read is set before the first changed signal, and heroTransitionRunning_
    // before run(), because the finish handler ignores a flight that is not marked as running.
    workbenchSimulated_ = entry.simulated;
    workbenchOrigin_ = entry.heroSaved ? QStringLiteral("myDevices") : QStringLiteral("wizard");
    heroTransitionRunning_ = true;
    returningFromWorkbench_ = false;
    heroSaved_ = entry.heroSaved;
    heroFrom_ = entry.heroFrom;
    heroTo_.reset();
    // Tells the view that this is a workbench for another login, and lets a simulator probe begun
    // for an earlier one recognise that it is outdated.
    ++workbenchGeneration_;
    connectionNotice_.clear();
    hostKeyNotice_.clear();
    // Puts the progress at 0 before changed is sent, so the workbench's first frame starts from
    // the page side and not from where the last flight ended.
    workbenchFlight_->jumpTo(0);
    Q_EMIT changed();
    // A device already known as a simulator needs no probe. The workbench opens without waiting
    // for the answer.
    if (!entry.simulated && entry.record)
        probeWorkbenchSimulator(session->device().address.toString(), workbenchGeneration_);
    // The motion starts at once; the destination is measured by the view after the
    // workbench's first frame (setHeroDestination).
    workbenchFlight_->run(1);
    // The flag is tested again because a flight that completes inside run() has already cleared
    // it, and then no destination is needed.
    if (heroFrom_ && heroTransitionRunning_)
        Q_EMIT heroDestinationWanted();
}

void DeviceHubState::setHeroDestination(const QVariant &productCardRect)
{
    // A measurement that arrives after landing, or once the way back has begun, is dropped; it
    // would otherwise overwrite the rectangle of the return flight.
    if (!shown_ || !heroTransitionRunning_ || returningFromWorkbench_)
        return;
    heroTo_ = rectFromValue(productCardRect);
    Q_EMIT changed();
}

// Serves both directions. After an entry it just ends the transition and keeps the session; after
// a return it clears the workbench state and gives up the login, which was held until now so that
// the workbench stayed alive during the flight.
void DeviceHubState::onWorkbenchFlightFinished()
{
    if (!shown_ || !heroTransitionRunning_)
        return;
    heroTransitionRunning_ = false;
    if (!returningFromWorkbench_) {
        Q_EMIT changed();
        return;
    }
    // Landed on My Devices: the workbench goes, and with it the login.
    returningFromWorkbench_ = false;
    inWorkbench_ = false;
    workbenchSimulated_ = false;
    heroSaved_.reset();
    heroFrom_.reset();
    heroTo_.reset();
    phase_ = QStringLiteral("myDevices");
    replaceOwnedSession(nullptr);
    Q_EMIT changed();
}

void DeviceHubState::takeOverWizardSession(DeviceSshSessionHandle *session, bool simulated)
{
    if (!session || !session->session())
        return;
    // Uses the short overload, so the device is recorded but no saved card is given: the origin
    // becomes "wizard" and no card flies.
    enterWorkbench(session->session(), simulated);
}

// The answer can turn the simulated mark on but not off. For example, a probe started for
// generation 3 that answers after the user opened workbench 4 is dropped by the comparison below.
QCoro::Task<> DeviceHubState::probeWorkbenchSimulator(QString host, int generation)
{
    QPointer<DeviceHubState> self(this);
    if (!services_.reachability.simulatorProbe)
        co_return;
    bool simulator = false;
    try {
        auto resolving = services_.resolveHost(host);
        const QString resolved = co_await resolving;
        auto probing = services_.reachability.simulatorProbe(resolved);
        simulator = co_await probing;
    } catch (...) {
        simulator = false; // a probe that fails says nothing
    }
    if (!simulator || !self || !shown_ || !inWorkbench_ || generation != workbenchGeneration_)
        co_return;
    workbenchSimulated_ = true;
    Q_EMIT changed();
}

// Swaps the owned session first and closes the old one afterwards, so ownedSession_ already names
// the new login when the close begins. Passing nullptr simply gives up the current login.
void DeviceHubState::replaceOwnedSession(std::shared_ptr<DeviceSshSession> session)
{
    if (session == ownedSession_)
        return;
    std::shared_ptr<DeviceSshSession> previous = std::move(ownedSession_);
    ownedSession_ = std::move(session);
    // Deleted later and not at once, because a view may still be using the handle in the call that
    // led here.
    if (sessionHandle_)
        sessionHandle_->deleteLater();
    sessionHandle_ = ownedSession_ ? new DeviceSshSessionHandle(ownedSession_, this) : nullptr;
    // Two session objects can share one connection, as the hand-over in reconnect() shows. Closing
    // the old object then would cut the new one off, so it is closed just when the connections
    // differ.
    if (previous && (!ownedSession_ || previous->connection() != ownedSession_->connection()))
        closeSession(std::move(previous));
}

bool DeviceHubState::returnFromWorkbench(const QVariant &productCardRect)
{
    // False also when no workbench is open or the hub is closed; the caller should then not go on
    // to runReturnFlight().
    if (!shown_ || !inWorkbench_ || heroTransitionRunning_)
        return false;
    std::optional<SavedDevice> target;
    // The landing card is found by serial, since the session knows no saved id. The first match
    // wins; without one heroSaved_ stays empty and the flight runs without a card.
    if (store_ && ownedSession_) {
        for (const SavedDevice &saved : store_->devices())
            if (saved.serial == ownedSession_->device().serial) {
                target = saved;
                break;
            }
    }
    heroTransitionRunning_ = true;
    returningFromWorkbench_ = true;
    // Set even when the workbench was entered through the wizard, because the return lands on My
    // Devices in either case.
    workbenchOrigin_ = QStringLiteral("myDevices");
    setPhase(QStringLiteral("myDevices"));
    heroSaved_ = target;
    heroFrom_.reset();
    heroTo_ = rectFromValue(productCardRect);
    // Prepares the flight at the workbench end without starting it. runReturnFlight() starts it
    // once the view has laid out My Devices and measured the card.
    workbenchFlight_->jumpTo(1);
    Q_EMIT changed();
    return true;
}

// The rectangles keep their sides in both directions: heroFrom_ belongs to My Devices and heroTo_
// to the workbench. The way back therefore runs the progress from 1 to 0 instead of swapping them.
void DeviceHubState::runReturnFlight(const QVariant &savedCardRect)
{
    if (!shown_ || !returningFromWorkbench_ || workbenchFlight_->running())
        return;
    heroFrom_ = rectFromValue(savedCardRect);
    Q_EMIT changed();
    workbenchFlight_->run(0);
}

QVariantMap DeviceHubState::heroCard() const
{
    // An empty map means that no card flies.
    if (!heroSaved_ || !store_ || !reachability_)
        return {};
    QVariantMap card = cardFor(*heroSaved_);
    // Added next to the card's own "simulator" entry: that one comes from the reachability
    // checker, this one from the open workbench, and they can differ.
    card.insert(QStringLiteral("workbenchSimulated"), workbenchSimulated_);
    return card;
}

QVariant DeviceHubState::heroFrom() const
{
    return rectToValue(heroFrom_);
}

QVariant DeviceHubState::heroTo() const
{
    return rectToValue(heroTo_);
}

QString DeviceHubState::workbenchHeroKey() const
{
    return QStringLiteral("jetson-sidebar-product-card");
}

QString DeviceHubState::myDevicesHeroKey() const
{
    // Has to be built like the "key" entry in cardFor(), as the view matches the two: id "a1"
    // gives "my-device-a1" in both.
    return heroSaved_ ? QStringLiteral("my-device-") + heroSaved_->id : QString();
}

void DeviceHubState::forgetHostKeyAndRetry()
{
    // A copy, because the member is cleared below before the device id is read for the retry. The
    // recorded key has to be dropped before connectDevice(), or the new attempt would be refused
    // again for the same reason.
    const QVariantMap notice = hostKeyNotice_;
    if (notice.isEmpty() || !connectingDeviceId_.isEmpty())
        return;
    if (services_.forgetHostKey)
        services_.forgetHostKey(notice.value(QStringLiteral("host")).toString(),
                                notice.value(QStringLiteral("port")).toInt());
    hostKeyNotice_.clear();
    connectionNotice_.clear();
    Q_EMIT changed();
    connectDevice(notice.value(QStringLiteral("deviceId")).toString());
}

// Empty unless a workbench is open with a session. "simulated" can turn true later while
// "generation" stays the same, which lets a view update in place instead of building the workbench
// anew.
QVariantMap DeviceHubState::workbenchConnection() const
{
    if (!inWorkbench_ || !ownedSession_)
        return {};
    const DiscoveredDevice &device = ownedSession_->device();
    const QString address = device.address.toString();
    return QVariantMap{
        {QStringLiteral("host"), LocalHostResolver::instance().resolve(address)},
        {QStringLiteral("username"), ownedSession_->credentials().username},
        {QStringLiteral("password"), ownedSession_->credentials().password},
        {QStringLiteral("productType"), device.productType},
        {QStringLiteral("serial"), device.serial},
        {QStringLiteral("presentation"), presentationToVariant(presentationForDevice(device))},
        {QStringLiteral("simulated"), workbenchSimulated_},
        {QStringLiteral("generation"), workbenchGeneration_},
    };
}

QVariant DeviceHubState::embeddedProduct(const QString &productId) const
{
    const EmbeddedProductPtr product = store_ ? store_->embeddedProduct(productId) : nullptr;
    // An unknown product gives an invalid variant, which QML reads as undefined.
    return product ? QVariant::fromValue(EmbeddedProductValue(product)) : QVariant();
}

void DeviceHubState::rememberEmbeddedProduct(const QVariant &product)
{
    // Two tests are needed: the variant may hold another type, and a value of the right type may
    // still carry no product.
    if (store_ && product.canConvert<EmbeddedProductValue>())
        if (const EmbeddedProductPtr chosen = product.value<EmbeddedProductValue>().product())
            store_->rememberEmbeddedProduct(chosen);
}

// Returns a copy, so the result stays valid when the store replaces its list afterwards.
std::optional<SavedDevice> DeviceHubState::deviceById(const QString &id) const
{
    if (!store_)
        return std::nullopt;
    for (const SavedDevice &device : store_->devices())
        if (device.id == id)
            return device;
    return std::nullopt;
}

int DeviceHubState::deviceCount() const
{
    return store_ ? int(store_->devices().size()) : 0;
}

bool DeviceHubState::probing() const
{
    return reachability_ && reachability_->isProbing();
}

// Pinned cards come first and both groups keep the store's order. With devices A, B, C, D and pins
// C and A the result is A, C, B, D, whatever order they were pinned in.
QVariantList DeviceHubState::cards() const
{
    QVariantList pinned;
    QVariantList others;
    if (!store_)
        return pinned;
    for (const SavedDevice &device : store_->devices())
        (store_->pinnedIds().contains(device.id) ? pinned : others).append(cardFor(device));
    return pinned + others;
}

// Needs store_ and reachability_; start() creates both and close() leaves both in place. Boards
// skip the reachability lookup and count as local, so their cards can be used without a probe.
QVariantMap DeviceHubState::cardFor(const SavedDevice &saved) const
{
    const bool board = isSavedBoard(saved);
    // The resolved copy supplies the subtitle's host alone; id, picture and texts come from the
    // saved record.
    const SavedDevice shown = board ? saved : reachability_->resolvedDevice(saved);
    const SavedDeviceReach reach = board ? SavedDeviceReach::Local : reachability_->reachOf(saved.id);
    const bool connecting = connectingDeviceId_ == saved.id;
    // Probing and Offline both make the card unusable, so a robot cannot be tapped before its
    // first probe has answered.
    const bool reachable = reach == SavedDeviceReach::Online || reach == SavedDeviceReach::Local;

    DeviceProductPresentation presentation;
    const EmbeddedProductPtr product = board ? store_->embeddedProduct(saved.serial) : nullptr;
    if (product) {
        presentation = embeddedProductPresentation(*product);
    } else if (board) {
        // A board the catalog does not (yet) list is still pictured as a board.
        presentation.identifier = normalizeDeviceProductType(saved.productType);
        presentation.displayName = displayNameForDeviceIdentifier(saved.productType);
        presentation.imageAsset = QString::fromLatin1(kEmbeddedBoardPicture);
    } else {
        presentation = presentationForDevice(savedDeviceAsDiscovered(saved));
    }
    // The confirmation names what the account lists, not a confirmed new address.
    const QString removeMessage =
        board ? QString(QStringLiteral("将从“我的设备”中移除这个产品。设备本身不受影响，之后可以在“连接新设备”里重新添加。"))
              : QString(QStringLiteral("将从“我的设备”中移除 ") + saved.host +
                          QStringLiteral(" 的连接记录。设备本身不受影响，之后可以重新连接添加。"));
    // Takes the store's clock when one is given, so the "last connected" text is measured against
    // the same time source that tests can control.
    const QDateTime now = services_.store.clock ? services_.store.clock->now() : QDateTime::currentDateTime();

    return QVariantMap{
        {QStringLiteral("id"), saved.id},
        {QStringLiteral("key"), QStringLiteral("my-device-") + saved.id},
        {QStringLiteral("isBoard"), board},
        {QStringLiteral("title"), presentation.displayName},
        {QStringLiteral("imageAsset"), presentation.imageAsset},
        {QStringLiteral("imageFit"), int(presentation.imageFit)},
        {QStringLiteral("imageScale"), presentation.imageScale},
        {QStringLiteral("subtitle"), board ? QStringLiteral("串口烧录") : shown.host},
        {QStringLiteral("detail"), QStringLiteral("上次连接 ") + relativeTimeText(saved.lastConnectedAt, now)},
        {QStringLiteral("reach"), reachName(reach)},
        {QStringLiteral("simulator"), reachability_->isSimulator(saved.id)},
        {QStringLiteral("pinned"), store_->pinnedIds().contains(saved.id)},
        {QStringLiteral("connecting"), connecting},
        {QStringLiteral("canConnect"), reachable && !connecting},
        {QStringLiteral("removable"), signedIn()},
        {QStringLiteral("removeTitle"), QStringLiteral("移除“") + presentation.displayName + QStringLiteral("”？")},
        {QStringLiteral("removeMessage"), removeMessage},
    };
}
