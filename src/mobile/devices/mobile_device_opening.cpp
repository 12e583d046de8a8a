// Opening saved devices and holding the sessions of connected ones: the part of the
// phone's device state that logs in.
#include "mobile/devices/mobile_devices_controller.h"

#include "common/signal_await.h"
#include "device_setup/login/device_identity.h"
#include "ui/controls/orvex_toast_tone.h"
#include "ui/feedback/orvex_toasts.h"

#include <QPointer>

namespace {

constexpr int kFailureToastMs = 5000;

// The saved-device login failed before any session.
class MobileDeviceOpenFailure : public std::exception {
public:
    // An empty message means a quiet stop: openSavedDeviceTask clears the opening state but shows
    // no failure.
    explicit MobileDeviceOpenFailure(QString message) : message_(std::move(message)) {}
    const QString &message() const { return message_; }
    const char *what() const noexcept override { return "saved device could not be opened"; }

private:
    QString message_;
};

// Drives a task whose result nobody reads. The task lives in this coroutine's frame until it ends,
// and its exception stops here.
QCoro::Task<> runDetached(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

} // namespace

void MobileDevicesController::openSavedDevice(const QString &id)
{
    // The task takes the device by value, so the list may be replaced while the login is under
    // way. An unknown id does nothing.
    for (const SavedDevice &device : savedDevices_) {
        if (device.id == id) {
            openSavedDeviceTask(device);
            return;
        }
    }
}

// Connects and returns the session, or throws. Only a changed host key leads to a second attempt,
// and only after confirmNewHostKey returned true; other errors pass straight to
// openSavedDeviceTask.
QCoro::Task<std::shared_ptr<DeviceSshSession>> MobileDevicesController::logIn(DiscoveredDevice target)
{
    std::shared_ptr<DeviceSshConnector> connector = services_.connector;
    // A changed host key is retried once, after the user accepted the new key.
    for (int attempt = 0;; ++attempt) {
        // Holds the key change beyond the handler, because co_await is not allowed inside a catch
        // block and the question to the user has to be awaited.
        std::optional<SshHostKeyChange> changed;
        try {
            auto connecting = connector->connect(target, std::nullopt);
            co_return co_await std::move(connecting);
        } catch (const DeviceSshHostKeyChangedException &error) {
            // Attempt 0 may ask the user; if attempt 1 meets a changed key again, the error goes
            // to the caller, so the loop ends after two connects at most.
            if (attempt > 0 || !services_.confirmNewHostKey)
                throw;
            changed = error.change();
        }
        QPointer<MobileDevicesController> self(this);
        auto asking = services_.confirmNewHostKey(*changed);
        const bool accepted = co_await std::move(asking);
        // Declining is the user's own choice, so the empty message keeps it from being reported as
        // a failure.
        if (!self || self->disposed_ || !accepted)
            throw MobileDeviceOpenFailure(QString());
        // The old key has to go before the loop connects again, or the same mismatch would come up
        // and end the second attempt.
        if (services_.forgetHostKey)
            services_.forgetHostKey(changed->host, changed->port);
    }
}

// Resolves the saved host, looks for the device on the network, logs in, records the connection
// and then stays suspended until the workspace closes. Each failure on the way is turned into text
// first, so the opening state is cleared in one place whatever went wrong.
QCoro::Task<> MobileDevicesController::openSavedDeviceTask(SavedDevice saved)
{
    const QString key = mobileSavedDeviceKey(saved);
    // Tested before the guard below, so a connected device can show its workspace while another
    // one is still being opened.
    if (connected_.contains(key)) {
        co_await showWorkspace(key);
        co_return;
    }
    // openingDeviceId_ doubles as the lock for one login at a time. It is set before the first
    // co_await, so a second tap finds it filled and returns.
    if (!openingDeviceId_.isEmpty() || disposed_ || !services_.connector)
        co_return;
    QPointer<MobileDevicesController> self(this);
    openingDeviceId_ = saved.id;
    Q_EMIT changed();

    std::shared_ptr<DeviceSshSession> session;
    std::optional<QHostAddress> foundAt;
    std::optional<QHostAddress> resolved;
    DiscoveredDevice target;
    QString failure;
    bool quiet = false;
    try {
        auto resolving = resolveMobileDeviceHost(saved.host);
        resolved = co_await std::move(resolving);
        std::optional<DiscoveredDevice> found;
        if (services_.discovery.discoverer) {
            auto discovering = discoverMobileSavedDevice(saved, resolved, services_.discovery);
            found = co_await std::move(discovering);
        }
        if (!self || self->disposed_)
            co_return;
        if (found)
            foundAt = found->address;
        // Where discovery found the device counts more than what the saved host resolves to, since
        // the device may have moved.
        const std::optional<QHostAddress> address = foundAt ? foundAt : resolved;
        if (!address)
            throw MobileDeviceOpenFailure(QStringLiteral("无法解析设备地址，请重新扫描设备。"));
        // Only the login uses connectTo. The address that is shown and saved stays the found or
        // resolved one, even if resolveLocal replaces it here; an answer that does not parse as an
        // address changes nothing.
        QHostAddress connectTo = *address;
        if (services_.resolveLocal) {
            auto local = services_.resolveLocal(address->toString());
            const QHostAddress parsed(co_await std::move(local));
            if (!parsed.isNull())
                connectTo = parsed;
        }
        // Discovery's values win as a set; without a find, the saved type, serial and port stand
        // in and the time is now.
        target.productType = found ? found->productType : saved.productType;
        target.serial = found ? found->serial : saved.serial;
        target.address = connectTo;
        target.port = found ? found->port : saved.port;
        target.seenAt = found ? found->seenAt : services_.clock->now();
        auto login = logIn(target);
        session = co_await std::move(login);
    } catch (const MobileDeviceOpenFailure &error) {
        failure = error.message();
        quiet = failure.isEmpty();
    } catch (const DeviceSshConnectionException &error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("连接失败，请重新扫描设备后重试。");
    }
    // A session that arrives after the home is gone is closed at once.
    if (!self || self->disposed_) {
        closeSessionDetached(std::move(session));
        co_return;
    }
    // Cleared on both outcomes, or no further device could be opened. The success path needs no
    // signal here because recordConnection emits changed().
    openingDeviceId_.clear();
    if (!session) {
        Q_EMIT changed();
        if (quiet)
            co_return;
        const QString message = QStringLiteral("连接失败：") + failure;
        if (services_.showFailure)
            services_.showFailure(message);
        else
            showOrvexToast(message, OrvexToastTone::Error, kFailureToastMs);
        co_return;
    }
    // Having a session means the address check above was passed, so at least one of the two is set
    // and can be dereferenced.
    const std::optional<QHostAddress> address = foundAt ? foundAt : resolved;
    SavedDevice updated = saved.copyWith(address->toString(), target.port, services_.clock->now());
    recordConnection(MobileConnectedDevice{target, session->credentials(), session, address, updated});
    co_await showWorkspace(key);
}

// Suspends until the workspace under this key has closed or the controller is disposed or
// destroyed. workspaceClosed wakes every waiter, so each compares the key: with A and B open,
// closing B wakes A's wait, which sees another key and waits again.
QCoro::Task<> MobileDevicesController::showWorkspace(QString key)
{
    // The wait starts only after this returns, so the close must be reported later and not from
    // inside a slot of this signal.
    Q_EMIT workspaceRequested(key);
    // The home reports the page's pop; its end wakes every wait.
    QPointer<MobileDevicesController> self(this);
    do {
        co_await nextSignal(this, &MobileDevicesController::workspaceClosed);
    } while (self && !self->disposed_ && self->closedWorkspace_ != key);
}

void MobileDevicesController::reportWorkspaceClosed(const QString &key)
{
    // Stored before the signal, because the woken waits read closedWorkspace_ to see whether the
    // close was theirs.
    closedWorkspace_ = key;
    Q_EMIT workspaceClosed(key);
}

void MobileDevicesController::handleDeviceConnected(DiscoveredDevice device, DeviceSshCredentials credentials,
                                                    std::shared_ptr<DeviceSshSession> session)
{
    if (disposed_) {
        closeSessionDetached(std::move(session));
        return;
    }
    // Onboarding has no saved record yet, so one is built from the device and its login, with the
    // identity key as its id.
    SavedDevice record;
    record.id = deviceIdentityKey(device);
    record.seriesId = QString::fromLatin1(kSeries);
    record.productType = device.productType;
    record.serial = device.serial;
    record.host = device.address.toString();
    record.port = device.port;
    record.username = credentials.username;
    record.lastConnectedAt = services_.clock ? services_.clock->now() : QDateTime::currentDateTime();
    recordConnection(MobileConnectedDevice{device, credentials, std::move(session), std::nullopt, record});
}

// Common end of both ways to connect. Memory is updated and announced first; the local file and
// the account follow without being waited for.
void MobileDevicesController::recordConnection(MobileConnectedDevice connection)
{
    const QString key = connection.identity();
    // One session per device: an older one is closed.
    if (auto older = connected_.constFind(key); older != connected_.constEnd() && older->session != connection.session)
        closeSessionDetached(older->session);
    // Copied out because the connection is moved into the map on the next line, while the record
    // is still needed afterwards.
    const SavedDevice record = connection.savedDevice;
    connected_.insert(key, std::move(connection));
    savedDevices_ = upsertMobileSavedDevice(savedDevices_, record);
    presence_.insert(key, MobileDevicePresence::Online);
    Q_EMIT changed();

    if (SavedDeviceLocalStore *store = services_.store ? services_.store() : nullptr)
        store->upsert(record);
    // The account copy is optional: a blank token or no client skips it, and runDetached drops its
    // failure.
    const QString token = services_.token ? services_.token().trimmed() : QString();
    if (AuthApi *account = services_.accountClient ? services_.accountClient() : nullptr; account && !token.isEmpty())
        runDetached(account->saveDevice(token, QString::fromLatin1(kSeries), record.productType, record.serial,
                                        record.host, record.port, record.username));
}

void MobileDevicesController::disconnectDevice(const QString &key)
{
    if (disposed_ || !connected_.contains(key))
        return;
    // take() removes the entry before changed() goes out, so listeners already see the device as
    // not connected.
    closeSessionDetached(connected_.take(key).session);
    Q_EMIT changed();
}

void MobileDevicesController::dispose()
{
    if (disposed_)
        return;
    // Set before anything is closed, so a coroutine that resumes from here on finds the flag and
    // stops.
    disposed_ = true;
    for (const MobileConnectedDevice &connection : std::as_const(connected_))
        closeSessionDetached(connection.session);
    connected_.clear();
    // Wakes the waits in showWorkspace, which then end because disposed_ is set.
    Q_EMIT workspaceClosed(QString());
}
