/*
 * Keeps the saved-device list and its reachability for the phone's views. start() picks the
 * services once, then loads the local list, merges the account's list into it and checks the
 * devices together. Views read the result through savedDevicesValue() and summary(), which are
 * computed anew on each call, and reread them on changed(). Coroutines here can outlive the
 * controller, so after a co_await they test a QPointer and disposed_ before touching members.
 * Presence and connections are both keyed by mobileSavedDeviceKey, which ties a list entry to its
 * session.
 */
#include "mobile/devices/mobile_devices_controller.h"

#include "device_setup/catalog/device_product_presentation.h"
#include "device_setup/discovery/discovered_device.h"
#include "hub/time_limited.h"
#include "mobile/devices/mobile_saved_device_check.h"
#include "device_setup/login/local_host_resolver.h"
#include "device_setup/login/device_ssh_credentials.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_known_hosts.h"
#include "ui/modal/orvex_modal_host.h"

#include <QVariantMap>

#include <vector>

namespace {

// Fixed names for the views to branch on, apart from the display words of mobilePresenceText.
QString presenceName(MobileDevicePresence presence)
{
    switch (presence) {
    case MobileDevicePresence::Online:
        return QStringLiteral("online");
    case MobileDevicePresence::Offline:
        return QStringLiteral("offline");
    case MobileDevicePresence::Checking:
        break;
    }
    return QStringLiteral("checking");
}

// A check that throws counts as not reachable.
QCoro::Task<bool> checkOrNo(std::function<QCoro::Task<bool>(SavedDevice)> check, SavedDevice device)
{
    // Both parameters are held by value in this coroutine, so the check's function outlives a
    // change of services_. Catching here matters to refreshPresence: one throwing check would
    // otherwise end its loop and leave the devices at Checking.
    try {
        auto checking = check(std::move(device));
        co_return co_await std::move(checking);
    } catch (...) {
        co_return false;
    }
}

MobileDevicesController::ServicesMaker &servicesMaker()
{
    // Built on first use and shared by the whole process; the returned reference lets
    // setServicesMaker replace it.
    static MobileDevicesController::ServicesMaker maker;
    return maker;
}

} // namespace

// Read once per controller, in start(), so a maker set later does not reach controllers already
// started.
void MobileDevicesController::setServicesMaker(ServicesMaker maker) { servicesMaker() = std::move(maker); }

MobileDevicesController::MobileDevicesController(QObject *parent)
    : QObject(parent)
{
}

MobileDevicesController::MobileDevicesController(MobileDevicesServices services, QObject *parent)
    : QObject(parent)
    , services_(std::move(services))
    , injected_(true)
{
}

// Sessions still held are closed even if the home did not call dispose(); after an earlier call
// this does nothing.
MobileDevicesController::~MobileDevicesController() { dispose(); }

void MobileDevicesController::setSession(AccountSession *session)
{
    if (session_ == session)
        return;
    session_ = session;
    Q_EMIT configurationChanged();
}

// The default services read token_ when they are called, so a new token counts from the next call
// on. The list is not reloaded here.
void MobileDevicesController::setToken(const QString &token)
{
    if (token_ == token)
        return;
    token_ = token;
    Q_EMIT configurationChanged();
}

// Services handed to the constructor win, then the maker's, then the defaults built below.
void MobileDevicesController::makeServices()
{
    if (injected_)
        return;
    if (servicesMaker()) {
        services_ = servicesMaker()(this);
        return;
    }
    // The closures can be copied out of services_ and outlive the controller, so they hold a
    // QPointer and answer null or an empty token once it is gone.
    QPointer<MobileDevicesController> self(this);
    services_.store = [self]() -> SavedDeviceLocalStore * {
        return self && self->session_ ? self->session_->savedDeviceStore() : nullptr;
    };
    services_.accountClient = [self]() -> AuthApi * {
        return self && self->session_ ? self->session_->authClient() : nullptr;
    };
    services_.token = [self] { return self ? self->token_ : QString(); };
    services_.clock = HubClock::system();
    // Checking and opening share these settings, so opening a device searches for it the same way
    // its check does.
    const MobileDeviceCheckServices checks = MobileDeviceCheckServices::production();
    services_.check = [checks](SavedDevice device) { return checkMobileSavedDevice(std::move(device), checks); };
    services_.discovery = checks;
    services_.connector = std::make_shared<SystemDeviceSshConnector>(DeviceSshCredentialStore::builtIn(),
                                                                     ClientSshConnector::shared(), 22,
                                                                     std::chrono::seconds(10));
    services_.resolveLocal = [](QString host) { return LocalHostResolver::instance().resolveAsync(std::move(host)); };
    services_.confirmNewHostKey = [](SshHostKeyChange change) {
        return showOrvexConfirmDialog(QVariantMap{
            {QStringLiteral("title"), QStringLiteral("信任设备的新主机密钥？")},
            {QStringLiteral("message"),
             QStringLiteral("设备 ") + change.host + QStringLiteral(" 现在出示的主机密钥指纹（SHA-256）：\n")
                 + change.fingerprint
                 + QStringLiteral("\n\n请确认它与设备上的密钥一致。确认后将清除旧的密钥记录，信任这个新密钥并重新连接。")},
            {QStringLiteral("confirmLabel"), QStringLiteral("清除并重试")},
            {QStringLiteral("cancelLabel"), QStringLiteral("取消")},
            {QStringLiteral("dialogKey"), QStringLiteral("mobile-host-key-dialog")},
            {QStringLiteral("confirmKey"), QStringLiteral("mobile-host-key-confirm")}});
    };
    services_.forgetHostKey = [](QString host, int port) { SshKnownHosts::shared()->forget(host, port); };
}

MobileDevicePresence MobileDevicesController::presenceOf(const SavedDevice &device) const
{
    // A device without an entry counts as still being checked, not as offline.
    return presence_.value(mobileSavedDeviceKey(device), MobileDevicePresence::Checking);
}

QString MobileDevicesController::summary() const
{
    int online = 0;
    bool checking = false;
    for (const SavedDevice &device : savedDevices_) {
        const MobileDevicePresence presence = presenceOf(device);
        online += presence == MobileDevicePresence::Online ? 1 : 0;
        checking = checking || presence == MobileDevicePresence::Checking;
    }
    return mobileDeviceSummary(int(savedDevices_.size()), online, checking);
}

QVariantList MobileDevicesController::savedDevicesValue() const
{
    QVariantList list;
    for (const SavedDevice &device : savedDevices_) {
        // A connected device shows as the device it was connected as.
        const auto connection = connected_.constFind(mobileSavedDeviceKey(device));
        // Stands in for a device that is not connected: the saved type and serial are what its
        // name and picture are chosen from.
        DiscoveredDevice described;
        described.productType = device.productType;
        described.serial = device.serial;
        const DeviceProductPresentation presentation =
            presentationForDevice(connection != connected_.constEnd() ? connection->device : described);
        const MobileDevicePresence presence = presenceOf(device);
        list.append(QVariantMap{{QStringLiteral("id"), device.id},
                                {QStringLiteral("key"), mobileSavedDeviceKey(device)},
                                {QStringLiteral("name"), presentation.displayName},
                                {QStringLiteral("picture"), presentation.imageAsset},
                                {QStringLiteral("host"), device.host},
                                {QStringLiteral("presence"), presenceName(presence)},
                                {QStringLiteral("subtitle"), device.host + QStringLiteral(" · ") + mobilePresenceText(presence)},
                                {QStringLiteral("connected"), connected_.contains(mobileSavedDeviceKey(device))},
                                {QStringLiteral("connectedSubtitle"),
                                 connected_.value(mobileSavedDeviceKey(device)).shownAddress()}});
    }
    return list;
}

void MobileDevicesController::start()
{
    if (started_ || disposed_)
        return;
    // Set before loading, which suspends, so a second start() cannot load again. makeServices()
    // must come before loadSavedDevices(), which reads the store, token and client from services_.
    started_ = true;
    makeServices();
    loadSavedDevices();
}

void MobileDevicesController::setSavedDevices(QList<SavedDevice> devices)
{
    savedDevices_ = std::move(devices);
    // Entries of devices no longer in the list go too. Open connections are left alone, as they
    // live in connected_.
    presence_.clear();
    for (const SavedDevice &device : savedDevices_)
        presence_.insert(mobileSavedDeviceKey(device), MobileDevicePresence::Checking);
    Q_EMIT changed();
}

// Publishes in two steps: the phone's own list as soon as it is read, then the merged list if the
// account answers. Without a token or an answer the first step stands.
QCoro::Task<> MobileDevicesController::loadSavedDevices()
{
    if (disposed_)
        co_return;
    QPointer<MobileDevicesController> self(this);
    loading_ = true;
    Q_EMIT changed();

    SavedDeviceLocalStore *store = services_.store ? services_.store() : nullptr;
    std::vector<SavedDevice> local;
    if (store) {
        try {
            auto loading = store->load();
            local = co_await std::move(loading);
        } catch (...) {
            // An unreadable file counts as an empty list, so the account's devices can still be
            // loaded.
            local.clear();
        }
    }
    if (!self || self->disposed_)
        co_return;
    if (!local.empty())
        setSavedDevices(QList<SavedDevice>(local.begin(), local.end()));

    const QString token = services_.token ? services_.token().trimmed() : QString();
    AuthApi *account = services_.accountClient ? services_.accountClient() : nullptr;
    if (!token.isEmpty() && account) {
        // Bounded so that a slow account cannot hold up the checks: with the default limit of
        // 12000 ms, the local list stands alone after 12 seconds.
        auto listing = withinTimeLimit(account->listDevices(token, QString::fromLatin1(kSeries)),
                                       services_.accountLimit, services_.clock);
        const std::optional<std::vector<SavedDevice>> remote = co_await std::move(listing);
        if (!self || self->disposed_)
            co_return;
        // No value means no answer, which differs from an empty list: an empty answer is still
        // merged and written back.
        if (remote) {
            const std::vector<SavedDevice> merged = mergeSavedDevices(local, *remote);
            setSavedDevices(QList<SavedDevice>(merged.begin(), merged.end()));
            // The file follows the merged list; nobody waits for the write.
            if (SavedDeviceLocalStore *current = services_.store ? services_.store() : nullptr)
                current->upsertAll(merged);
        }
    }
    // Loading covers only the lists; the reachability checks that follow show through each
    // device's presence instead.
    loading_ = false;
    Q_EMIT changed();
    refreshPresence(savedDevices_);
}

// Works on its own copy of the list, so the answers still line up with the devices if
// savedDevices_ changes meanwhile.
QCoro::Task<> MobileDevicesController::refreshPresence(QList<SavedDevice> devices)
{
    if (disposed_ || !services_.check)
        co_return;
    QPointer<MobileDevicesController> self(this);
    // Numbers this refresh. If refresh 1 is still waiting when refresh 2 starts, generation_
    // becomes 2, and refresh 1 later finds 1 != 2 and drops its answers.
    const int generation = ++generation_;
    for (const SavedDevice &device : devices)
        presence_.insert(mobileSavedDeviceKey(device), MobileDevicePresence::Checking);
    Q_EMIT changed();

    // Every check starts here, so they all run at once.
    std::vector<QCoro::Task<bool>> checks;
    checks.reserve(devices.size());
    for (const SavedDevice &device : devices)
        checks.push_back(checkOrNo(services_.check, device));
    // The tasks are already running, so awaiting them in turn takes about as long as the slowest
    // one, and answer i belongs to devices[i].
    QList<bool> reachable;
    for (QCoro::Task<bool> &check : checks)
        reachable.append(co_await std::move(check));

    if (!self || self->disposed_ || generation != self->generation_)
        co_return;
    // Applied together after the last answer, so views get one changed() for the whole list
    // instead of one per device.
    for (qsizetype i = 0; i < devices.size(); ++i)
        presence_.insert(mobileSavedDeviceKey(devices[i]),
                         reachable[i] ? MobileDevicePresence::Online : MobileDevicePresence::Offline);
    Q_EMIT changed();
}

