/*
 * Drives the setup wizard from choosing a Wi-Fi network to a logged-in SSH session that is handed
 * to the caller. Public methods check the state and start coroutines (runWifiJoin(), runLogin(),
 * runManualConnect(), runPrimaryAction()), which write their results into members and emit
 * changed(). Whatever waits for a dialog, the network or a login must look at self and closed_
 * again before it touches the wizard's state. The session lives in session_ until handOver() moves
 * it out or it is closed as unwanted. Services that were not injected are replaced by the system
 * ones on first use.
 */
#include "hub/setup_wizard/jetson_setup_controller.h"

#include "hub/setup_wizard/setup_wizard_values.h"

#include "device_setup/discovery/system_udp_device_discoverer.h"
#include "device_setup/login/simulator_probe.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "ui/modal/orvex_modal_host.h"

#include <QJSValue>
#include <QPointer>
#include <QProcess>

namespace {

// Takes the session by value, so the coroutine's own frame keeps it alive until close() has
// finished. Callers can therefore drop the returned task and carry on. A null session is accepted,
// which spares them a check.
QCoro::Task<> closeDropped(std::shared_ptr<DeviceSshSession> session)
{
    if (!session)
        co_return;
    auto closing = session->close();
    co_await closing;
}

} // namespace

JetsonSetupController::JetsonSetupController(QObject *parent) : JetsonSetupController(SetupWizardServices{}, parent) {}

JetsonSetupController::JetsonSetupController(SetupWizardServices services, QObject *parent)
    : JetsonSetupController(std::move(services), SetupWizardOptions{}, parent)
{
}

JetsonSetupController::JetsonSetupController(SetupWizardServices services, SetupWizardOptions options, QObject *parent)
    : QObject(parent), services_(std::move(services)), options_(std::move(options))
{
}

JetsonSetupController::~JetsonSetupController()
{
    close();
}

// An injected discoverer wins; otherwise the system one is made at the first call and stored, so
// later calls share the same instance. The getters below work the same way.
std::shared_ptr<DeviceDiscoverer> JetsonSetupController::deviceDiscoverer()
{
    if (!services_.discoverer)
        services_.discoverer = std::make_shared<SystemUdpDeviceDiscoverer>();
    return services_.discoverer;
}

std::shared_ptr<DeviceSshConnector> JetsonSetupController::deviceSshConnector()
{
    if (!services_.sshConnector) {
        // Logs in with the built-in credentials store, on port 22 and with a limit of ten seconds.
        services_.sshConnector = std::make_shared<SystemDeviceSshConnector>(
            DeviceSshCredentialStore::builtIn(), ClientSshConnector::shared(), 22, std::chrono::seconds(10));
    }
    return services_.sshConnector;
}

std::shared_ptr<WifiScanner> JetsonSetupController::wifiScanner()
{
    if (!services_.wifiScanner)
        services_.wifiScanner = std::make_shared<SystemWifiScanner>();
    return services_.wifiScanner;
}

std::shared_ptr<WifiConnector> JetsonSetupController::wifiConnector()
{
    if (!services_.wifiConnector)
        services_.wifiConnector = std::make_shared<SystemWifiConnector>();
    return services_.wifiConnector;
}

std::shared_ptr<HubClock> JetsonSetupController::clock()
{
    if (!services_.clock)
        services_.clock = HubClock::system();
    return services_.clock;
}

std::function<QCoro::Task<bool>(QString)> JetsonSetupController::simulatorProbe()
{
    if (!services_.simulatorProbe)
        services_.simulatorProbe = [](QString host) { return probeIsSimulator(std::move(host)); };
    return services_.simulatorProbe;
}

bool JetsonSetupController::canGoBack() const
{
    return stepIndex_ >= 1 && !joining_ && !connecting_;
}

// Step 0 can be left freely, step 1 needs a joined network, and the steps after it need an open
// session. A running join or login blocks all of them.
bool JetsonSetupController::canGoNext() const
{
    if (joining_ || connecting_)
        return false;
    switch (stepIndex_) {
    case 0: return true;
    case 1: return wifiReady_;
    default: return session_ != nullptr;
    }
}

// An invalid QVariant stands for no selection, which QML sees as undefined. The two getters below
// follow the same rule.
QVariant JetsonSetupController::selectedNetworkValue() const
{
    return selectedNetwork_ ? QVariant(wifiNetworkValue(*selectedNetwork_)) : QVariant();
}

QVariant JetsonSetupController::selectedDeviceValue() const
{
    return selectedDevice_ ? QVariant(discoveredDeviceValue(*selectedDevice_)) : QVariant();
}

QVariant JetsonSetupController::sessionDeviceValue() const
{
    return session_ ? QVariant(discoveredDeviceValue(session_->device())) : QVariant();
}

void JetsonSetupController::setSelectedCard(QQuickItem *card)
{
    if (selectedCard_ == card)
        return;
    selectedCard_ = card;
    Q_EMIT selectedCardChanged();
}

void JetsonSetupController::handlePrimaryAction()
{
    if (closed_ || !canGoNext())
        return;
    runPrimaryAction();
}

QCoro::Task<> JetsonSetupController::runPrimaryAction()
{
    QPointer<JetsonSetupController> self(this);
    // A cable is no robot's hotspot, and no question of Wi-Fi: it goes on without asking.
    if (stepIndex_ == 1 && wifiReady_ && selectedNetwork_ && !selectedNetwork_->recommended() &&
        !selectedNetwork_->wired) {
        auto asking = confirmNonDeviceWifi();
        const bool proceed = co_await asking;
        // Declining the question leaves the wizard on the Wi-Fi step with its selection unchanged.
        if (!self || closed_ || !proceed)
            co_return;
    }
    if (stepIndex_ < kLastStep) {
        ++stepIndex_;
        Q_EMIT changed();
        co_return;
    }
    // On the last step the primary action hands the session over instead of advancing. The session
    // is tested again because it may have gone since canGoNext() was asked.
    if (session_)
        handOver();
}

// Gives the session away; session_ must not be null, as its device is read here. Both the
// onConnected_ callback and the connected() signal receive it.
void JetsonSetupController::handOver()
{
    const std::optional<QRectF> rect = selectedCardRect();
    // Emptying session_ before anyone is told means a close() called by a receiver, or later by
    // the destructor, finds nothing to close and leaves the handed-over session open.
    std::shared_ptr<DeviceSshSession> session = std::move(session_);
    session_.reset();
    const bool simulated = simulatorKeys_.contains(simulatorKey(session->device()));
    if (onConnected_)
        onConnected_(session->device(), session->credentials(), session, rect);
    // The handle carries the shared pointer through the signal as a QObject. Being a child of the
    // wizard, it is deleted with it at the latest.
    auto *carrier = new DeviceSshSessionHandle(session, this);
    Q_EMIT connected(carrier, simulated, rect ? QVariant(*rect) : QVariant());
}

// Gives the card's place in scene coordinates, or nothing when the card is missing, outside a
// window, hidden or without an area. Receivers must therefore cope with an absent rectangle.
std::optional<QRectF> JetsonSetupController::selectedCardRect() const
{
    QQuickItem *card = selectedCard_;
    if (!card || !card->window() || !card->isVisible() || card->width() <= 0 || card->height() <= 0)
        return std::nullopt;
    return QRectF(card->mapToScene(QPointF(0, 0)), card->size());
}

void JetsonSetupController::previousStep()
{
    if (closed_ || stepIndex_ <= 0)
        return;
    --stepIndex_;
    Q_EMIT changed();
}

void JetsonSetupController::goToStep(int index)
{
    // Only jumps back are allowed: from step 2, indexes 0 and 1 are accepted, while 2 and above
    // are ignored. Going forward has to pass the checks of handlePrimaryAction().
    if (closed_ || index < 0 || index >= stepIndex_ || joining_ || connecting_)
        return;
    stepIndex_ = index;
    Q_EMIT changed();
}

void JetsonSetupController::setConnectedWifiNotice(const WifiNetwork &network)
{
    wifiNotice_ = WifiConnectionNotice{network.wired ? QStringLiteral("已通过有线网络 ") + network.ssid +
                                                           QStringLiteral(" 连接，可以点击下一步。")
                                                     : QStringLiteral("已连接 ") + network.ssid +
                                                           QStringLiteral("，可以点击下一步。"),
                                       false};
}

void JetsonSetupController::selectWifiNetwork(const WifiNetwork &network)
{
    if (closed_)
        return;
    selectedNetwork_ = network;
    // Choosing a network that is not connected takes the readiness away again, so the step stays
    // blocked until a join succeeds.
    wifiReady_ = network.connected;
    if (network.connected)
        setConnectedWifiNotice(network);
    else
        wifiNotice_.reset();
    Q_EMIT changed();
}

void JetsonSetupController::selectWifiNetwork(const QVariantMap &network)
{
    selectWifiNetwork(wifiNetworkFromValue(network));
}

void JetsonSetupController::connectSelectedWifi()
{
    if (closed_ || !selectedNetwork_ || joining_)
        return;
    runWifiJoin();
}

// Joins the selected network, asking for a password first if it is secured. A network that is
// already connected only gets its notice and readiness refreshed.
QCoro::Task<> JetsonSetupController::runWifiJoin()
{
    QPointer<JetsonSetupController> self(this);
    // Copied, because the user can select another network while the password dialog or the join is
    // pending; the request and the notices must keep naming the one that was started.
    const WifiNetwork network = *selectedNetwork_;
    if (network.connected) {
        wifiReady_ = true;
        setConnectedWifiNotice(network);
        Q_EMIT changed();
        co_return;
    }
    std::optional<QString> password;
    if (network.secure) {
        auto asking = askWifiPassword();
        password = co_await asking;
        // joining_ is set only after the password is known, so a second click can open another
        // question meanwhile. Whichever is answered first starts the join, and the other ends
        // here. A cancelled question has no value and changes nothing, whereas an empty password
        // is a value and goes on to the connector.
        if (!self || closed_ || !password || joining_)
            co_return;
    }
    joining_ = true;
    wifiReady_ = false;
    wifiNotice_ = WifiConnectionNotice{QStringLiteral("正在连接 ") + network.ssid + QStringLiteral("…"), false};
    Q_EMIT changed();

    auto connector = wifiConnector();
    const WifiConnectionRequest request{network.ssid, network.secure, network.secure ? password : std::nullopt};
    std::optional<QString> failure;
    try {
        auto joiningNetwork = connector->connect(request);
        co_await joiningNetwork;
    } catch (const WifiConnectionException &error) {
        // The connector's own message is shown to the user; any other exception gets the general
        // failure text.
        failure = error.message();
    } catch (...) {
        failure = QString::fromUtf8(kWifiJoinFailedText);
    }
    if (!self || closed_)
        co_return;
    joining_ = false;
    if (failure) {
        wifiReady_ = false;
        wifiNotice_ = WifiConnectionNotice{*failure, true};
    } else {
        wifiReady_ = true;
        setConnectedWifiNotice(network);
    }
    Q_EMIT changed();
}

void JetsonSetupController::selectDevice(const DiscoveredDevice &device)
{
    if (closed_)
        return;
    selectedDevice_ = device;
    // The open session survives a change of selection, so coming back to its device shows it as
    // connected without a new login.
    if (session_ && session_->matches(device))
        deviceNotice_ = DeviceConnectionNotice{QString::fromUtf8(kDeviceConnectedText), false};
    else
        deviceNotice_.reset();
    Q_EMIT changed();
}

void JetsonSetupController::clearSelectedDevice()
{
    // Nothing is emitted when there was nothing to clear. An open session stays open, but a login
    // still running for the cleared device will be discarded when it finishes.
    if (closed_ || (!selectedDevice_ && !deviceNotice_))
        return;
    selectedDevice_.reset();
    deviceNotice_.reset();
    Q_EMIT changed();
}

void JetsonSetupController::selectDevice(const QVariantMap &device)
{
    selectDevice(discoveredDeviceFromValue(device));
}

void JetsonSetupController::connectDevice(const DiscoveredDevice &device, std::optional<DeviceSshCredentials> credentials)
{
    if (closed_ || connecting_)
        return;
    // A device that already has the open session keeps it: the credentials passed in are not used
    // and no second login is made.
    if (session_ && session_->matches(device)) {
        selectedDevice_ = device;
        deviceNotice_ = DeviceConnectionNotice{QString::fromUtf8(kDeviceConnectedText), false};
        Q_EMIT changed();
        return;
    }
    runLogin(device, std::move(credentials));
}

void JetsonSetupController::connectDevice(const QVariantMap &device)
{
    connectDevice(discoveredDeviceFromValue(device));
}

// Replaces the current session by a new login to the device. The result is kept only if the wizard
// is still open and the same device is still selected at the end; otherwise the new session is
// closed. The parameters are copies because the coroutine outlives the caller's references.
QCoro::Task<> JetsonSetupController::runLogin(DiscoveredDevice device, std::optional<DeviceSshCredentials> credentials)
{
    QPointer<JetsonSetupController> self(this);
    closeDropped(std::move(session_)); // not awaited: the new login does not wait for it
    session_.reset();
    auto timer = clock();
    auto connector = deviceSshConnector();
    // close() raises the counter too. A login started as number 3 that wakes up to find 4 knows
    // that its result is no longer wanted.
    const int generation = ++loginGeneration_;
    const QDateTime started = timer->now();
    selectedDevice_ = device;
    connecting_ = true;
    deviceNotice_ = DeviceConnectionNotice{QString::fromUtf8(kDeviceConnectingText), false};
    Q_EMIT changed();

    std::shared_ptr<DeviceSshSession> session;
    // Failures are kept as text instead of being handled inside the catch blocks, since C++ does
    // not allow co_await in a handler and the wait below applies to successes and failures alike.
    QString failure;
    try {
        auto connecting = connector->connect(device, std::move(credentials));
        session = co_await connecting;
    } catch (const DeviceSshConnectionException &error) {
        failure = error.message();
    } catch (...) {
        // No message of its own: the login's failure text below.
    }
    if (!session && failure.isEmpty())
        failure = options_.loginFailedText.value_or(QString::fromUtf8(kLoginFailedText));
    // The connecting state stays up long enough to be seen, also after a quick failure
    // (not when nothing shows it any more).
    const qint64 elapsed = started.msecsTo(timer->now());
    const qint64 leastShown = options_.minimumConnectingTime.value_or(kMinimumConnectingTime).count();
    if (self && !closed_ && elapsed < leastShown) {
        // Only the remainder is waited for: with a least time of 800 ms and an answer after 300
        // ms, this sleeps 500 ms. A login that took 800 ms or longer goes straight on.
        auto waiting = timer->sleep(std::chrono::milliseconds(leastShown - elapsed));
        co_await waiting;
    }
    // A login that the wizard no longer wants (closed, or another login started) is
    // closed and never handed on.
    if (!self || closed_ || generation != loginGeneration_) {
        closeDropped(std::move(session));
        co_return;
    }
    // Released before the selection is compared, so that a discarded login also unblocks the
    // buttons and allows the next connectDevice().
    connecting_ = false;
    // Another device was chosen meanwhile: this login belongs to nothing on screen.
    if (!selectedDevice_ || !isSameDiscoveredDevice(*selectedDevice_, device)) {
        closeDropped(std::move(session));
        Q_EMIT changed();
        co_return;
    }
    if (session) {
        session_ = std::move(session);
        deviceNotice_ = DeviceConnectionNotice{QString::fromUtf8(kDeviceConnectedText), false};
    } else {
        deviceNotice_ = DeviceConnectionNotice{failure, true};
    }
    Q_EMIT changed();
    // With handOverOnLogin the session goes out as soon as the login succeeds, without waiting for
    // the primary action on the last step.
    if (session_ && options_.handOverOnLogin && self && !closed_)
        handOver();
}

void JetsonSetupController::manualConnect(const DiscoveredDevice &device)
{
    if (closed_)
        return;
    runManualConnect(device);
}

void JetsonSetupController::manualConnect(const QVariantMap &device)
{
    manualConnect(discoveredDeviceFromValue(device));
}

QCoro::Task<> JetsonSetupController::runManualConnect(DiscoveredDevice device)
{
    QPointer<JetsonSetupController> self(this);
    auto asking = askManualLogin(device.address.toString());
    std::optional<DeviceSshCredentials> credentials = co_await asking;
    if (!self || closed_ || !credentials)
        co_return;
    // Goes through connectDevice() so that its checks apply to the moment of the answer: if
    // another login began while the dialog was open, these credentials are dropped.
    connectDevice(device, std::move(credentials));
}

bool JetsonSetupController::sessionMatches(const QVariantMap &device) const
{
    return session_ && session_->matches(discoveredDeviceFromValue(device));
}

void JetsonSetupController::openLocalNetworkSettings()
{
    // Opens the Local Network page of the macOS privacy settings. The process is detached, so the
    // wizard neither waits for it nor learns whether it worked.
    QProcess::startDetached(QStringLiteral("open"),
                            {QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_LocalNetwork")});
}

// Ends the wizard once; further calls, including the destructor's, do nothing. No signal is
// emitted.
void JetsonSetupController::close()
{
    if (closed_)
        return;
    // Set before the session is dropped, so coroutines that resume from here on see a closed
    // wizard and stop.
    closed_ = true;
    ++loginGeneration_;
    closeDropped(std::move(session_));
    session_.reset();
}

// An injected question takes precedence over the QML dialog, and with neither of them the answer
// is none, which runWifiJoin() treats as a cancel. The two questions below choose in the same
// order.
QCoro::Task<std::optional<QString>> JetsonSetupController::askWifiPassword()
{
    if (services_.askWifiPassword) {
        auto asking = services_.askWifiPassword();
        co_return co_await asking;
    }
    if (!wifiPasswordDialog_)
        co_return std::nullopt;
    auto showing = showOrvexDialog(wifiPasswordDialog_);
    const QVariant answer = co_await showing;
    // Only a string is a password; a dialog dismissed without one yields another type or an
    // invalid value and counts as cancelled.
    if (answer.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return answer.toString();
}

QCoro::Task<std::optional<DeviceSshCredentials>> JetsonSetupController::askManualLogin(QString address)
{
    const QString initialUsername = QString::fromUtf8(kManualLoginInitialUsername);
    if (services_.askManualLogin) {
        auto asking = services_.askManualLogin(address, initialUsername);
        co_return co_await asking;
    }
    if (!manualLoginDialog_)
        co_return std::nullopt;
    const QVariantMap options{{QStringLiteral("properties"),
                               QVariantMap{{QStringLiteral("address"), address},
                                           {QStringLiteral("initialUsername"), initialUsername}}}};
    auto showing = showOrvexDialog(manualLoginDialog_, options);
    const QVariant answer = co_await showing;
    // An object literal from the dialog's JavaScript can arrive wrapped in a QJSValue, which must
    // be unwrapped before it converts to a map. A plain map is taken directly.
    const QVariantMap login = answer.metaType() == QMetaType::fromType<QJSValue>()
                                  ? answer.value<QJSValue>().toVariant().toMap()
                                  : answer.toMap();
    // The presence of the username key tells an answer from a cancel, because a dismissed dialog
    // converts to an empty map. A missing password key does not cancel and becomes an empty
    // password.
    if (!login.contains(QStringLiteral("username")))
        co_return std::nullopt;
    co_return DeviceSshCredentials{login.value(QStringLiteral("username")).toString(),
                                   login.value(QStringLiteral("password")).toString()};
}

QCoro::Task<bool> JetsonSetupController::confirmNonDeviceWifi()
{
    if (services_.confirmNonDeviceWifi) {
        auto asking = services_.confirmNonDeviceWifi();
        co_return co_await asking;
    }
    if (!nonDeviceWifiDialog_)
        co_return false;
    auto showing = showOrvexDialog(nonDeviceWifiDialog_);
    const QVariant answer = co_await showing;
    // Only a real boolean true is consent. Dismissing the dialog, or having none to show, keeps
    // the user on the Wi-Fi step.
    co_return answer.typeId() == QMetaType::Bool && answer.toBool();
}
