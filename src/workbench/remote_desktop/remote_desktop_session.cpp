/*
 * Drives one remote desktop from provisioning through the SSH tunnel to the RFB client, and
 * publishes the state for QML through changed(). run() starts a provisioner whose progress reaches
 * onProgress(); its ready stage leads to openTunnel(), which creates the client, and its failed
 * stage to fail(). Each run takes a new generation_, and late callbacks carrying an older number
 * are dropped. Once disposed_ is set, notify() emits nothing more.
 */
#include "workbench/remote_desktop/remote_desktop_session.h"

namespace {

// The coroutine owns the tunnel until close() has finished and touches no session member, so even
// the destructor can start it without waiting.
QCoro::Task<> closeTunnelInBackground(std::unique_ptr<VncSshTunnel> tunnel)
{
    auto closing = tunnel->close();
    co_await closing;
}

std::optional<RemoteDesktopSession::Options> &rigOptions()
{
    static std::optional<RemoteDesktopSession::Options> options;
    return options;
}

} // namespace

RemoteDesktopSession::Options RemoteDesktopSession::defaultOptions() { return rigOptions().value_or(Options{}); }

// Sessions copy the options when they are constructed, so a change reaches only those made later;
// nullopt brings back the built-in defaults.
void RemoteDesktopSession::setDefaultOptions(std::optional<Options> options) { rigOptions() = std::move(options); }

RemoteDesktopSession::RemoteDesktopSession(WorkbenchDeviceLogin login, Options options, QObject *parent)
    : QObject(parent), login_(std::move(login)), options_(std::move(options))
{
}

RemoteDesktopSession::~RemoteDesktopSession()
{
    dispose();
}

void RemoteDesktopSession::notify()
{
    if (!disposed_)
        Q_EMIT changed();
}

void RemoteDesktopSession::start()
{
    if (started_ || disposed_)
        return;
    started_ = true;
    run();
}

void RemoteDesktopSession::retry()
{
    // busy_ is clear in both Ready and Failed, so a working desktop can be restarted too.
    if (busy_ || disposed_)
        return;
    started_ = true;
    teardown();
    run();
}

void RemoteDesktopSession::dispose()
{
    if (disposed_)
        return;
    // Set before teardown(), so that nothing the clean-up triggers can emit changed() or start new
    // work.
    disposed_ = true;
    teardown();
}

void RemoteDesktopSession::run()
{
    // teardown() counts up as well: the first start runs as generation 1, and a retry after it as
    // 3.
    const int generation = ++generation_;
    busy_ = true;
    state_ = RemoteDesktopSessionState::Preparing;
    message_ = RemoteDesktopMessages::kConnecting;
    notify();

    auto *provisioner = new RemoteDesktopProvisioner(login_, options_.provisioner, this);
    provisioner_ = provisioner;
    const QString vncPassword = provisioner->vncPassword();
    // The password is captured by value, because it belongs to this run's provisioner and the next
    // run has another.
    provisioner->provision([this, generation, vncPassword](const RemoteDesktopProgress &progress) {
        if (generation == generation_)
            onProgress(progress, vncPassword);
    });
}

void RemoteDesktopSession::onProgress(const RemoteDesktopProgress &progress, const QString &vncPassword)
{
    if (disposed_)
        return;
    if (progress.message && state_ == RemoteDesktopSessionState::Preparing) {
        message_ = *progress.message;
        notify();
    }
    if (progress.stage == RemoteDesktopStage::ready)
        openTunnel(vncPassword);
    else if (progress.stage == RemoteDesktopStage::failed)
        fail(progress.message.value_or(RemoteDesktopMessages::kPreparationFailed));
}

QCoro::Task<> RemoteDesktopSession::openTunnel(QString vncPassword)
{
    if (disposed_ || tunnel_ || openingTunnel_)
        co_return;
    // The coroutine may resume after the session is deleted, so self has to be checked before any
    // member is used.
    QPointer<RemoteDesktopSession> self(this);
    const int generation = generation_;
    openingTunnel_ = true;
    state_ = RemoteDesktopSessionState::Preparing;
    message_ = RemoteDesktopMessages::kOpeningTunnel;
    notify();
    std::unique_ptr<VncSshTunnel> tunnel;
    try {
        auto opening = VncSshTunnel::open(login_, options_.vncPort);
        tunnel = co_await opening;
    } catch (const std::exception &) {
        if (!self)
            co_return;
        openingTunnel_ = false;
        if (generation == generation_)
            fail(RemoteDesktopMessages::kTunnelFailed);
        co_return;
    }
    // A session gone or started over meanwhile closes the new tunnel at once.
    if (!self) {
        closeTunnelInBackground(std::move(tunnel));
        co_return;
    }
    openingTunnel_ = false;
    if (disposed_ || generation != generation_) {
        closeTunnelInBackground(std::move(tunnel));
        co_return;
    }
    tunnel_ = std::move(tunnel);
    client_ = new RfbClient(vncPassword, tunnel_->localPort(), this);
    busy_ = false;
    state_ = RemoteDesktopSessionState::Ready;
    notify();
    client_->connect(); // not awaited: the client shows how it goes
}

void RemoteDesktopSession::fail(const QString &message)
{
    if (disposed_)
        return;
    busy_ = false;
    // The client goes, but the provisioner and any tunnel stay until teardown() runs on retry or
    // disposal.
    dropClient();
    state_ = RemoteDesktopSessionState::Failed;
    message_ = message;
    notify();
}

void RemoteDesktopSession::dropClient()
{
    if (client_) {
        client_->dispose();
        client_->deleteLater();
    }
    client_ = nullptr;
}

void RemoteDesktopSession::teardown()
{
    // Invalidates the old run's callbacks before its parts are stopped.
    ++generation_;
    openingTunnel_ = false;
    if (provisioner_) {
        provisioner_->cancel();
        // Deferred, because a changed() handler may call retry() from inside this provisioner's
        // own listener, which must return first.
        provisioner_->deleteLater();
    }
    provisioner_ = nullptr;
    dropClient();
    if (tunnel_)
        closeTunnelInBackground(std::move(tunnel_));
}
