/*
 * Runs the phone's device setup on top of a wizard that owns the current step, the selected device
 * and the login. Wi-Fi scans and joins run as coroutines and device discovery as a stream; their
 * results land in the lists and the notice, and `changed` tells the view to read them again.
 * followWizard() reacts to the wizard's own changes and ties discovery to step 2. A successful
 * login ends in handOver(), which passes the open session on. Once close() has run, late results
 * are dropped.
 */
#include "mobile/setup/mobile_device_setup_controller.h"

#include "device_setup/catalog/device_product_presentation.h"
#include "device_setup/login/device_identity.h"
#include "mobile/devices/mobile_devices_controller.h"
#include "mobile/dialogs/mobile_dialogs.h"
#include "mobile/native_shell/mobile_native_shell.h"
#include "mobile/setup/mobile_wifi_adapters.h"
#include "hub/setup_wizard/setup_wizard_values.h"
#include "ui/modal/orvex_modal_host.h"

#include <QVariantMap>

namespace {

const QString kNoWifiFound = QStringLiteral("未发现可用 Wi-Fi，请确认系统 Wi-Fi 已开启。");
const QString kWifiScanFailed = QStringLiteral("扫描 Wi-Fi 失败，请检查系统网络设置后重试。");
const QString kWifiJoining = QStringLiteral("正在连接 Wi-Fi…");
const QString kWifiJoinFailed = QStringLiteral("Wi-Fi 连接失败，请确认密码后重试。");
const QString kDiscovering = QStringLiteral("正在扫描局域网设备…");
const QString kNoDeviceYet = QStringLiteral("暂未发现设备，请确认设备已开机并连接到同一网络。");
const QString kNoDeviceFound = QStringLiteral("未发现设备，请确认设备已开机并连接到同一网络。");
const QString kDiscoveryFailed = QStringLiteral("扫描设备失败，请检查局域网权限后重试。");
const QString kLoginFailed = QStringLiteral("连接失败，请确认设备已开机并允许 SSH 登录。");
const QString kNonDeviceWifiTitle = QStringLiteral("网络提醒");
const QString kNonDeviceWifiMessage =
    QStringLiteral("您当前连接的非设备Wi-Fi，请确保设备处于STA模式。首次使用请连接以ZQ-开头的设备Wi-Fi。");

// Holds the process-wide maker in a function-local static, so it exists from the first call
// whatever the order of static initialisation.
MobileDeviceSetupController::ServicesMaker &setupServicesMaker()
{
    static MobileDeviceSetupController::ServicesMaker maker;
    return maker;
}

} // namespace

// Affects only controllers built later with the default constructor, which calls the maker once;
// while it is empty they start from default services.
void MobileDeviceSetupController::setServicesMaker(ServicesMaker maker) { setupServicesMaker() = std::move(maker); }

MobileDeviceSetupController::MobileDeviceSetupController(QObject *parent)
    : MobileDeviceSetupController(setupServicesMaker() ? setupServicesMaker()() : MobileDeviceSetupServices{}, parent)
{
}

MobileDeviceSetupController::MobileDeviceSetupController(MobileDeviceSetupServices services, QObject *parent)
    : QObject(parent), services_(std::move(services))
{
    makeWizard();
}

// Closing here cancels a running discovery and closes the wizard for owners that never called
// close().
MobileDeviceSetupController::~MobileDeviceSetupController() { close(); }

void MobileDeviceSetupController::makeWizard()
{
    // The callbacks below hold a guarded pointer instead of `this`, since they may be called after
    // this object is gone.
    QPointer<MobileDeviceSetupController> self(this);
    SetupWizardServices wizardServices;
    wizardServices.discoverer = services_.discoverer;
    wizardServices.sshConnector = services_.sshConnector;
    wizardServices.clock = services_.clock;
    wizardServices.wifiScanner = std::make_shared<MobileWifiScanner>(networkAccess());
    wizardServices.wifiConnector = std::make_shared<MobileWifiConnector>(networkAccess());
    // With the controller gone there is nobody to ask, so the answer is no.
    wizardServices.confirmNonDeviceWifi = [self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        auto asking = self->confirmNonDeviceWifi();
        co_return co_await std::move(asking);
    };
    SetupWizardOptions options;
    options.minimumConnectingTime = std::chrono::milliseconds(0);
    options.loginFailedText = kLoginFailed;
    options.handOverOnLogin = true;
    wizard_ = new JetsonSetupController(std::move(wizardServices), options, this);
    // The login passes an open session along. If this object no longer exists, the session is
    // closed here, as no one else would hold it.
    wizard_->setOnConnected([self](DiscoveredDevice device, DeviceSshCredentials credentials,
                                   std::shared_ptr<DeviceSshSession> session, std::optional<QRectF>) {
        if (self)
            self->handOver(std::move(device), std::move(credentials), std::move(session));
        else
            closeSessionDetached(std::move(session));
    });
    connect(wizard_, &JetsonSetupController::changed, this, &MobileDeviceSetupController::followWizard);
}

std::shared_ptr<MobileNetworkAccess> MobileDeviceSetupController::networkAccess()
{
    // Created on first need and then kept, so the scanner, the connector and openWifiSettings()
    // share one access object. One supplied with the services is used as it is.
    if (!services_.networkAccess)
        services_.networkAccess = std::make_shared<MobileNetworkAccess>(
            runningTargetPlatform(), MobileNativeShell::channels(), std::make_shared<SystemMobilePermissions>());
    return services_.networkAccess;
}

void MobileDeviceSetupController::setIsIOS(bool isIOS)
{
    if (isIOS_ == isIOS)
        return;
    isIOS_ = isIOS;
    Q_EMIT configurationChanged();
}

void MobileDeviceSetupController::setDeviceState(MobileDevicesController *state)
{
    if (deviceState_ == state)
        return;
    deviceState_ = state;
    Q_EMIT configurationChanged();
}

void MobileDeviceSetupController::setDialogContext(QQuickItem *context)
{
    if (dialogContext_ == context)
        return;
    dialogContext_ = context;
    Q_EMIT configurationChanged();
}

int MobileDeviceSetupController::step() const { return wizard_ ? wizard_->stepIndex() : 0; }

QString MobileDeviceSetupController::stepTitle() const
{
    switch (step()) {
    case 0:
        return QStringLiteral("设备开机");
    case 1:
        return QStringLiteral("连接网络");
    default:
        return QStringLiteral("扫描设备");
    }
}

std::optional<DiscoveredDevice> MobileDeviceSetupController::selectedDevice() const
{
    return wizard_ ? wizard_->selectedDevice() : std::nullopt;
}

bool MobileDeviceSetupController::connectingDevice() const { return wizard_ && wizard_->connecting(); }

// Step 1 needs a ready network and no join under way; the last step needs a selected device and no
// login under way. Being busy disables the button at each step.
bool MobileDeviceSetupController::footerEnabled() const
{
    if (busy())
        return false;
    switch (step()) {
    case 0:
        return true;
    case 1:
        return networkReady() && !joiningWifi_;
    default:
        return hasSelectedDevice() && !connectingDevice();
    }
}

QVariantList MobileDeviceSetupController::networksValue() const
{
    QVariantList values;
    for (const WifiNetwork &network : networks_) {
        QVariantMap value = wifiNetworkValue(network);
        // Matching is by SSID, so entries that share the selected name are all marked.
        value.insert(QStringLiteral("selected"), selectedNetwork_ && selectedNetwork_->ssid == network.ssid);
        values.append(value);
    }
    return values;
}

QString MobileDeviceSetupController::joinableSsid() const
{
    // Empty both when nothing is selected and when the selected network is already connected, as
    // neither leaves anything to join.
    return selectedNetwork_ && !selectedNetwork_->connected ? selectedNetwork_->ssid : QString();
}

QVariantList MobileDeviceSetupController::foundDevicesValue() const
{
    const std::optional<DiscoveredDevice> selected = selectedDevice();
    const QString selectedIdentity = selected ? deviceIdentityKey(*selected) : QString();
    QVariantList values;
    for (const DiscoveredDevice &device : devices_) {
        const DeviceProductPresentation presentation = presentationForDevice(device);
        const QString identity = deviceIdentityKey(device);
        // Testing `selected` first keeps a device with an empty identity from matching the empty
        // key used when nothing is selected. It also makes the dereference of `selected` below
        // valid, because that runs only when isSelected is true.
        const bool isSelected = selected && identity == selectedIdentity;
        values.append(QVariantMap{{QStringLiteral("serial"), device.serial},
                                  {QStringLiteral("identity"), identity},
                                  {QStringLiteral("name"), presentation.displayName},
                                  {QStringLiteral("picture"), presentation.imageAsset},
                                  {QStringLiteral("address"), device.address.toString()},
                                  {QStringLiteral("selected"), isSelected},
                                  {QStringLiteral("connecting"), isSelected && connectingDevice()
                                                                     && isSameDiscoveredDevice(*selected, device)}});
    }
    return values;
}

void MobileDeviceSetupController::setNotice(QString message, bool isError)
{
    notice_ = std::move(message);
    noticeIsError_ = isError;
}

// The wizard moved a step or changed its login: the phone's side follows.
void MobileDeviceSetupController::followWizard()
{
    if (closed_)
        return;
    const int now = wizard_->stepIndex();
    // `changed` also arrives for reasons other than a step, so the step is compared with the last
    // one seen. Going from 1 to 2 starts discovery; going back from 2 to 1 stops it.
    if (now != followedStep_) {
        const int before = followedStep_;
        // Stored before startDiscovery() runs, because that call clears the wizard's selected
        // device. Should the wizard emit `changed` for it, the nested call finds no new step and
        // does not start discovery again.
        followedStep_ = now;
        notice_.clear();
        if (before == 2)
            stopDiscovery();
        if (now == 2)
            startDiscovery();
    }
    // Handled after the step change so that a login message replaces the discovery text just set.
    // Only a notice that differs from the last one is copied, so an unrelated `changed` does not
    // bring back a message that has since been replaced.
    if (wizard_->deviceNotice() != followedDeviceNotice_) {
        followedDeviceNotice_ = wizard_->deviceNotice();
        if (followedDeviceNotice_)
            setNotice(followedDeviceNotice_->message, followedDeviceNotice_->isError);
    }
    Q_EMIT changed();
}

void MobileDeviceSetupController::scanWifi()
{
    if (closed_ || scanningWifi_ || joiningWifi_)
        return;
    // Set before the coroutine starts, so a second request is refused while the first is still
    // waiting.
    scanningWifi_ = true;
    notice_.clear();
    Q_EMIT changed();
    runScan();
}

QCoro::Task<> MobileDeviceSetupController::runScan()
{
    // The object may be destroyed while the scan is awaited. After each await `self` is tested
    // first, and only then members such as closed_.
    QPointer<MobileDeviceSetupController> self(this);
    std::shared_ptr<WifiScanner> scanner = wizard_->wifiScanner();
    QList<WifiNetwork> found;
    std::optional<QString> failure;
    std::optional<MobileNetworkPermissionState> permission;
    try {
        auto scanning = scanner->scan();
        found = co_await std::move(scanning);
    } catch (const MobileNetworkException &error) {
        // Only this exception carries a permission state. Other failures leave `permission` empty,
        // which compares unequal below and so does not offer the system settings.
        failure = error.message();
        permission = error.permissionState();
    } catch (...) {
        failure = kWifiScanFailed;
    }
    if (!self || closed_)
        co_return;
    scanningWifi_ = false;
    // A failed scan leaves the earlier network list and selection in place and changes only the
    // notice and the settings offer.
    if (failure) {
        setNotice(*failure, true);
        canOpenWifiSettings_ = permission == MobileNetworkPermissionState::permanentlyDenied;
    } else {
        networks_ = found;
        // The first connected network becomes the selection. If none is connected, an earlier
        // choice stays.
        for (const WifiNetwork &network : std::as_const(networks_)) {
            if (network.connected) {
                selectedNetwork_ = network;
                break;
            }
        }
        canOpenWifiSettings_ = false;
        if (networks_.isEmpty())
            setNotice(kNoWifiFound, true);
        else
            notice_.clear();
        if (selectedNetwork_)
            wizard_->selectWifiNetwork(*selectedNetwork_);
    }
    Q_EMIT changed();
}

void MobileDeviceSetupController::selectWifi(int index)
{
    if (closed_ || index < 0 || index >= networks_.size())
        return;
    selectedNetwork_ = networks_.at(index);
    notice_.clear();
    wizard_->selectWifiNetwork(*selectedNetwork_);
    Q_EMIT changed();
}

void MobileDeviceSetupController::connectSelectedWifi()
{
    // A network that is already connected needs no join, and a join under way is not started
    // twice.
    if (closed_ || !selectedNetwork_ || selectedNetwork_->connected || joiningWifi_)
        return;
    runJoin();
}

QCoro::Task<> MobileDeviceSetupController::runJoin()
{
    QPointer<MobileDeviceSetupController> self(this);
    // A copy, because the user can pick another network while the password prompt or the join is
    // pending.
    const WifiNetwork network = *selectedNetwork_;
    std::optional<QString> password;
    if (network.secure) {
        auto asking = askWifiPassword(network.ssid);
        password = co_await std::move(asking);
        // No password means the prompt was cancelled, which ends the attempt without a notice.
        // joiningWifi_ is tested again because it is set only after the prompt, so another join
        // may have begun in the meantime.
        if (!self || closed_ || !password || joiningWifi_)
            co_return;
    }
    joiningWifi_ = true;
    setNotice(kWifiJoining, false);
    Q_EMIT changed();

    std::shared_ptr<WifiConnector> connector = wizard_->wifiConnector();
    std::optional<QString> failure;
    try {
        // An open network is joined with no password at all, not with an empty one.
        auto joining = connector->connect(WifiConnectionRequest{network.ssid, network.secure,
                                                                network.secure ? password : std::nullopt});
        co_await std::move(joining);
    } catch (const MobileNetworkException &error) {
        failure = error.message();
    } catch (const WifiConnectionException &error) {
        failure = error.message();
    } catch (...) {
        failure = kWifiJoinFailed;
    }
    if (!self || closed_)
        co_return;
    joiningWifi_ = false;
    if (failure) {
        setNotice(*failure, true);
    } else {
        // Built from the network that was actually joined, not from the current selection. If the
        // user chose another one during the join, the selection returns to the joined network.
        const WifiNetwork joined = network.copyWith(true);
        for (WifiNetwork &entry : networks_) {
            if (entry.ssid == joined.ssid)
                entry = joined;
        }
        selectedNetwork_ = joined;
        setNotice(QStringLiteral("已连接 ") + joined.ssid + QStringLiteral("。"), false);
        wizard_->selectWifiNetwork(joined);
    }
    Q_EMIT changed();
}

void MobileDeviceSetupController::openWifiSettings()
{
    if (!closed_)
        runOpenSettings();
}

QCoro::Task<> MobileDeviceSetupController::runOpenSettings()
{
    QPointer<MobileDeviceSetupController> self(this);
    std::optional<QString> failure;
    try {
        // Obtained inside the try block, so a failure to create the access object is reported like
        // a failure to open the settings.
        std::shared_ptr<MobileNetworkAccess> access = networkAccess();
        auto opening = access->openWifiSettings();
        co_await std::move(opening);
    } catch (const MobileNetworkException &error) {
        failure = error.message();
    } catch (const OrvexException &error) {
        failure = error.toString();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Success needs no notice, so only a failure changes the view.
    if (!self || closed_ || !failure)
        co_return;
    setNotice(*failure, true);
    Q_EMIT changed();
}

void MobileDeviceSetupController::nextStep()
{
    if (closed_ || busy())
        return;
    // In step 1 without a ready network nothing happens. The last step is not handled here; its
    // action is connectDevice().
    if (step() == 0 || (step() == 1 && networkReady()))
        wizard_->handlePrimaryAction(); // the wizard asks about a network that is no hotspot
}

void MobileDeviceSetupController::startDiscovery()
{
    if (closed_)
        return;
    // Stopping raises the generation and the next line raises it again. If a run had generation 4,
    // stopping makes it 5 and the new run gets 6, so a late update still carrying 4 is dropped.
    stopDiscovery();
    const int generation = ++discoveryGeneration_;
    ++discoveryRuns_;
    devices_.clear();
    try {
        // A throw and an empty stream both leave discovery_ empty, so one check below reports
        // either.
        discovery_ = wizard_->deviceDiscoverer()->discoverStream();
    } catch (...) {
        discovery_.reset();
    }
    // The device list has just been emptied, so a selection from the previous run must not survive
    // it.
    wizard_->clearSelectedDevice();
    if (!discovery_) {
        setNotice(kDiscoveryFailed, true);
        Q_EMIT changed();
        return;
    }
    // Set and announced before listen(), so that an update delivered at once replaces this text
    // instead of being overwritten by it.
    setNotice(kDiscovering, false);
    Q_EMIT changed();

    QPointer<MobileDeviceSetupController> self(this);
    discovery_->listen(
        [self, generation](const QList<DiscoveredDevice> &update) {
            if (!self || self->closed_ || generation != self->discoveryGeneration_)
                return;
            // Each update replaces the whole list. Only the text of the notice is changed with it;
            // the error flag keeps the value last given to setNotice().
            self->devices_ = update;
            if (update.isEmpty())
                self->notice_ = kNoDeviceYet;
            else
                self->notice_.clear();
            Q_EMIT self->changed();
        },
        [self, generation] {
            if (!self || self->closed_ || generation != self->discoveryGeneration_)
                return;
            // The stream has ended by itself, so it is released without a cancel. Devices already
            // found stay listed and selectable.
            self->discovery_.reset();
            if (self->devices_.isEmpty())
                self->notice_ = kNoDeviceFound;
            Q_EMIT self->changed();
        });
}

void MobileDeviceSetupController::stopDiscovery()
{
    // Raised before cancel(), so a callback that fires during the cancel already counts as
    // outdated.
    ++discoveryGeneration_;
    if (discovery_)
        discovery_->cancel();
    discovery_.reset();
}

void MobileDeviceSetupController::selectDevice(int index)
{
    // The selection is locked while a login runs, so the device being connected stays the selected
    // one.
    if (closed_ || connectingDevice() || index < 0 || index >= devices_.size())
        return;
    wizard_->selectDevice(devices_.at(index));
    notice_.clear();
    Q_EMIT changed();
}

void MobileDeviceSetupController::connectDevice()
{
    const std::optional<DiscoveredDevice> device = selectedDevice();
    if (closed_ || !device || connectingDevice())
        return;
    // Nothing is awaited here: success comes back through the callback set in makeWizard(), and a
    // device notice through followWizard().
    wizard_->connectDevice(*device);
}

// Exactly one branch takes the session: an explicit receiver first, then the device state, and
// with neither it is closed. finished() is emitted in each case.
void MobileDeviceSetupController::handOver(DiscoveredDevice device, DeviceSshCredentials credentials,
                                           std::shared_ptr<DeviceSshSession> session)
{
    // From here the session belongs to the receiver; with none it would belong to nobody.
    if (receiver_)
        receiver_(std::move(device), std::move(credentials), std::move(session));
    else if (deviceState_)
        deviceState_->handleDeviceConnected(std::move(device), std::move(credentials), std::move(session));
    else
        closeSessionDetached(std::move(session));
    Q_EMIT finished();
}

// Returns true when the setup is closed and false when it only moved back a step. From step 2
// while idle it goes to step 1 and returns false; while busy it closes from whichever step it is
// on.
bool MobileDeviceSetupController::goBack()
{
    if (closed_)
        return true;
    if (busy() || step() == 0) {
        close();
        return true;
    }
    wizard_->previousStep(); // followWizard stops discovery and clears the notice
    return false;
}

void MobileDeviceSetupController::close()
{
    if (closed_)
        return;
    stopDiscovery();
    // Set before the wizard closes, so a `changed` emitted while it closes is ignored by
    // followWizard(). It also makes a second call, such as the destructor's, do nothing.
    closed_ = true;
    if (wizard_)
        wizard_->close();
}

QCoro::Task<std::optional<QString>> MobileDeviceSetupController::askWifiPassword(QString ssid)
{
    // An injected prompt comes first, then the iOS prompt over dialogContext_, then the shared
    // modal. An empty result reaches runJoin() as a cancelled attempt.
    if (services_.askWifiPassword) {
        auto asking = services_.askWifiPassword(ssid);
        co_return co_await std::move(asking);
    }
    if (isIOS_) {
        MobileTextPromptOptions options;
        options.obscureText = true;
        options.fieldKey = QStringLiteral("mobile-setup-wifi-password");
        options.confirmKey = QStringLiteral("mobile-setup-wifi-password-connect");
        auto asking = showMobileTextPrompt(dialogContext_, ssid, QStringLiteral("Wi-Fi 密码"), QStringLiteral("连接"),
                                           options);
        co_return co_await std::move(asking);
    }
    auto asking = showOrvexTextPrompt(QVariantMap{{QStringLiteral("title"), ssid},
                                                  {QStringLiteral("hint"), QStringLiteral("Wi-Fi 密码")},
                                                  {QStringLiteral("confirmLabel"), QStringLiteral("连接")},
                                                  {QStringLiteral("obscureText"), true}});
    co_return co_await std::move(asking);
}

QCoro::Task<bool> MobileDeviceSetupController::confirmNonDeviceWifi()
{
    if (services_.confirmNonDeviceWifi) {
        auto asking = services_.confirmNonDeviceWifi();
        co_return co_await std::move(asking);
    }
    if (isIOS_) {
        auto asking = showMobileAlert(dialogContext_, kNonDeviceWifiTitle, kNonDeviceWifiMessage,
                                      QStringLiteral("重新选择"),
                                      {MobileSheetAction{QStringLiteral("继续"), true, false, true,
                                                         QStringLiteral("mobile-setup-wifi-warning-continue")}});
        const QVariant answer = co_await std::move(asking);
        // Only a real boolean true counts as consent. An answer of another type, which toBool()
        // might convert to true, is taken as a no.
        co_return answer.typeId() == QMetaType::Bool && answer.toBool();
    }
    auto asking = showOrvexConfirmDialog(QVariantMap{{QStringLiteral("title"), kNonDeviceWifiTitle},
                                                     {QStringLiteral("message"), kNonDeviceWifiMessage},
                                                     {QStringLiteral("confirmLabel"), QStringLiteral("继续")},
                                                     {QStringLiteral("cancelLabel"), QStringLiteral("重新选择")},
                                                     {QStringLiteral("confirmKey"),
                                                      QStringLiteral("mobile-setup-wifi-warning-continue")}});
    co_return co_await std::move(asking);
}
