/*
 * Prepares a device's VNC server by running a set-up script over SSH and reports the stages to one
 * listener. run() takes the shared connection or opens its own, tries to forward a port back to
 * the local package proxy, then lets runScript() feed the script to bash and judge the result.
 * Whether it ends in success, failure or cancellation, cleanUp() hands the SSH objects to a
 * background coroutine that closes them and then emits finished(). The provisioner may be
 * cancelled or deleted while a coroutine is suspended, so the coroutines check for both when they
 * resume.
 */
#include "workbench/remote_desktop/remote_desktop_provisioner.h"

#include "workbench/remote_desktop/remote_desktop_exception.h"
#include "workbench/remote_desktop/remote_desktop_marker_parser.h"
#include "workbench/remote_desktop/vnc_password.h"
#include "workbench/session/workbench_connection_rule.h"

#include <QPointer>
#include <QStringDecoder>

namespace {

// With -s bash reads its commands from standard input, and with -e it stops at the first command
// that fails.
const QString kScriptCommand = QStringLiteral("bash -se");

// Ends the forward (and so the proxy's source), the script and an own connection.
// Runs by itself; errors of the clean-up change nothing.
QCoro::Task<> releaseInBackground(std::unique_ptr<SshRemoteForward> forward, std::unique_ptr<SshProcessSession> process,
                                  std::shared_ptr<ClientSshConnection> ownedConnection,
                                  QPointer<RemoteDesktopProvisioner> owner)
{
    // Each step has its own try block, so a forward that fails to close does not keep the script
    // or the connection from being ended.
    try {
        if (forward) {
            auto closing = forward->close();
            co_await closing;
        }
    } catch (const std::exception &) {
    }
    try {
        if (process) {
            auto terminating = process->terminate();
            co_await terminating;
        }
    } catch (const std::exception &) {
    }
    try {
        if (ownedConnection) {
            auto closing = ownedConnection->close();
            co_await closing;
        }
    } catch (const std::exception &) {
    }
    // The owner may have been deleted during the waits above; the QPointer is then null and no
    // signal is sent.
    if (owner)
        Q_EMIT owner->finished();
}

} // namespace

// proxy_ is built from options_, so options_ has to be declared before it in the class.
RemoteDesktopProvisioner::RemoteDesktopProvisioner(WorkbenchDeviceLogin login, Options options, QObject *parent)
    : QObject(parent),
      login_(std::move(login)),
      options_(std::move(options)),
      vncPassword_(generateVncPassword()),
      proxy_(new PackageProxy(options_.proxy, this))
{
}

RemoteDesktopProvisioner::~RemoteDesktopProvisioner()
{
    listener_ = nullptr;
    proxy_->closeAll();
    if (!cleaningUp_) {
        cleaningUp_ = true;
        // The empty owner means no finished() from a destroyed object. A shared connection is
        // never passed on, so it stays open for its other users.
        releaseInBackground(std::move(forward_), std::move(process_), ownsConnection_ ? connection_ : nullptr, {});
    }
}

void RemoteDesktopProvisioner::provision(Listener listener)
{
    // One run per object: a second call is ignored, and its listener is not kept.
    if (started_)
        return;
    started_ = true;
    listener_ = std::move(listener);
    run(); // not awaited: its events tell the listener how it goes
}

void RemoteDesktopProvisioner::cancel()
{
    if (cancelled_)
        return;
    // Set before cleanUp(), so that a coroutine resumed by the teardown sees the cancellation and
    // reports nothing more. finished() is still emitted.
    cancelled_ = true;
    listener_ = nullptr;
    cleanUp();
}

void RemoteDesktopProvisioner::emitProgress(RemoteDesktopProgress progress)
{
    if (!cancelled_ && listener_) {
        // The copy keeps the callable alive while it runs, since a listener that calls cancel()
        // clears listener_.
        const Listener listener = listener_;
        listener(progress);
    }
}

void RemoteDesktopProvisioner::end(RemoteDesktopProgress last)
{
    emitProgress(std::move(last));
    // Success takes this path too: after ready, the forward, the script session and an own
    // connection are released just as after a failure.
    cleanUp();
}

void RemoteDesktopProvisioner::cleanUp()
{
    if (cleaningUp_)
        return;
    cleaningUp_ = true;
    proxy_->closeAll();
    // Set before the release starts, because with nothing to close finished() can be emitted from
    // within this call.
    finished_ = true;
    releaseInBackground(std::move(forward_), std::move(process_), ownsConnection_ ? connection_ : nullptr,
                        QPointer<RemoteDesktopProvisioner>(this));
    // Drops this object's reference only; the background coroutine holds its own to a connection
    // it has to close.
    connection_.reset();
}

QCoro::Task<> RemoteDesktopProvisioner::run()
{
    // Tells after each co_await whether the object still exists. It must be tested before
    // cancelled_, which is a member and cannot be read once the object is gone.
    QPointer<RemoteDesktopProvisioner> self(this);
    emitProgress({RemoteDesktopStage::connecting, std::nullopt});

    // Every connection is used as it is given; one of a foreign class is refused.
    try {
        if (login_.sharedConnection) {
            // ownsConnection_ stays false on this path, which is what keeps cleanUp() from closing
            // the connection.
            connection_ = WorkbenchConnectionRule::sharedClientConnection(login_);
            if (!connection_)
                throw RemoteDesktopException(RemoteDesktopMessages::kProvisionerWrongConnection);
        } else {
            auto opening = WorkbenchConnectionRule::openOwnConnection(
                login_, WorkbenchConnectionRule::kToolConnectTimeout,
                std::make_exception_ptr(RemoteDesktopException(RemoteDesktopMessages::kProvisionerWrongConnection)));
            std::shared_ptr<ClientSshConnection> opened = co_await opening;
            if (!self || cancelled_) {
                // The connection arrived after the clean-up had run and is in no member yet, so it
                // has to be closed from here.
                if (opened)
                    releaseInBackground({}, {}, opened, {});
                co_return;
            }
            connection_ = opened;
            ownsConnection_ = true;
        }
    } catch (const std::exception &) {
        if (!self || cancelled_)
            co_return;
        end({RemoteDesktopStage::failed, RemoteDesktopMessages::kSshFailed});
        co_return;
    }

    // The proxy is a help, not a need: without the forward the device installs on its own.
    int proxyPort = 0;
    try {
        auto forwarding = connection_->forwardRemote(QStringLiteral("127.0.0.1"));
        std::unique_ptr<SshRemoteForward> forward = co_await forwarding;
        if (!self)
            co_return;
        if (cancelled_) {
            releaseInBackground(std::move(forward), {}, {}, {});
            co_return;
        }
        if (forward) {
            forward_ = std::move(forward);
            proxyPort = forward_->port();
            proxyPort_ = proxyPort;
            // The signal delivers a raw pointer, and the lambda takes ownership of it for serve().
            QObject::connect(forward_.get(), &SshRemoteForward::connection, proxy_, [this](SshForwardChannel *channel) {
                proxy_->serve(std::unique_ptr<SshForwardChannel>(channel));
            });
        }
    } catch (const std::exception &) {
        // A failed forward does not end the run; unless the object is gone or cancelled, the
        // script starts with port 0.
        if (!self || cancelled_)
            co_return;
    }

    bool ready = false;
    try {
        auto running = runScript(*connection_, proxyPort);
        ready = co_await running;
    } catch (const std::exception &) {
        if (!self || cancelled_)
            co_return;
        end({RemoteDesktopStage::failed, RemoteDesktopMessages::kSshFailed});
        co_return;
    }
    if (!self || cancelled_)
        co_return;
    end(ready ? RemoteDesktopProgress{RemoteDesktopStage::ready, std::nullopt}
              : RemoteDesktopProgress{RemoteDesktopStage::failed, RemoteDesktopMessages::kSetupFailed});
}

// Returns false when the script itself failed and throws when the connection was lost, so that
// run() can show kSetupFailed for the one and kSshFailed for the other.
QCoro::Task<bool> RemoteDesktopProvisioner::runScript(ClientSshConnection &connection, int proxyPort)
{
    QPointer<RemoteDesktopProvisioner> self(this);
    RemoteDesktopScript script = options_.script;
    script.proxyPort = proxyPort;
    // Both passwords travel in the script's standard input, not in the command line, which is
    // always kScriptCommand.
    const QByteArray input = script.standardInput(login_.password, vncPassword_);

    auto starting = connection.startCommand(kScriptCommand, false);
    std::unique_ptr<SshProcessSession> process = co_await starting;
    if (!self || cancelled_) {
        releaseInBackground({}, std::move(process), {}, {});
        co_return false;
    }
    // Kept in a member so that cancel() can terminate the script. cleanUp() moves it away, so the
    // raw pointer below may be used after an await only once the check has passed.
    process_ = std::move(process);
    SshProcessSession *running = process_.get();

    // Shared between the output handler, which feeds it, and this coroutine, which reads
    // sawReady() at the end.
    auto parser = std::make_shared<RemoteDesktopMarkerParser>();
    QObject::connect(running, &SshProcessSession::stdoutData, this, [this, parser](const QByteArray &chunk) {
        // Each chunk on its own, as the device sent it; a marker split across chunks
        // still completes in the parser's buffer.
        const QString text = QString::fromUtf8(chunk);
        for (const RemoteDesktopProgress &progress : parser->feed(text))
            emitProgress(progress);
    });
    QObject::connect(running, &SshProcessSession::stderrData, this, [](const QByteArray &) {});

    running->write(input);
    // Ends the input, so bash sees the end of the script instead of waiting for more commands.
    auto closingInput = running->closeInput();
    co_await closingInput;
    if (!self || cancelled_)
        co_return false;
    auto exiting = running->exit();
    const SshProcessExit exit = co_await exiting;
    if (!self || cancelled_)
        co_return false;
    // No code and no signal: the channel went away with the connection.
    if (!exit.exitCode && !exit.signal)
        throw RemoteDesktopException(RemoteDesktopMessages::kSshFailed);
    // Both signs are needed: a ready marker followed by exit code 1 is a failure, and so is exit
    // code 0 without the marker. A script ended by a signal has no code and fails as well.
    co_return parser->sawReady() && exit.exitCode == 0;
}
