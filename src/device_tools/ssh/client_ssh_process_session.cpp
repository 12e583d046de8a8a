#include "device_tools/ssh/client_ssh_process_session.h"

#include "device_tools/ssh/ssh_channel_resource.h"
#include "device_tools/ssh/ssh_command_watchdog.h"

#include "common/signal_await.h"

#include <QElapsedTimer>
#include <QPointer>
#include <qcoro/qcorotimer.h>

namespace {
constexpr auto kTerminateGrace = std::chrono::seconds(2);
constexpr auto kTerminatePollStep = std::chrono::milliseconds(20);
} // namespace

// The worker's side: reads the channel and posts what arrives to the UI object.
class ClientSshProcessSession::Channel : public SshChannelResource {
public:
    Channel(ssh_channel channel, std::shared_ptr<SshMailbox> mailbox, ClientSshProcessSession *owner)
        : SshChannelResource(channel), mailbox_(std::move(mailbox)), owner_(owner)
    {
    }

protected:
    void onData(bool isStderr, QByteArray bytes) override
    {
        auto *owner = owner_;
        mailbox_->post([owner, isStderr, bytes] { owner->deliver(isStderr, bytes); });
    }
    void onStatus() override
    {
        auto *owner = owner_;
        mailbox_->post([owner] { owner->statusReported_ = true; });
    }
    void onEnded() override
    {
        auto *owner = owner_;
        mailbox_->post([owner, result = SshProcessExit{exitCode(), exitSignal()}] { owner->finish(result); });
    }

private:
    std::shared_ptr<SshMailbox> mailbox_;
    ClientSshProcessSession *owner_;
};

ClientSshProcessSession::ClientSshProcessSession(std::shared_ptr<SshWorker> worker)
    : worker_(std::move(worker)), mailbox_(std::make_shared<SshMailbox>(this))
{
}

ClientSshProcessSession::~ClientSshProcessSession()
{
    mailbox_->detach();
    if (channelId_ != 0 && !ended_) {
        // sshd leaves a process running when its channel closes: one its owner let go
        // of while it ran is stopped first.
        worker_->post([id = channelId_](SshWorker &worker) {
            try {
                const auto channel = worker.get<Channel>(id);
                if (!channel->exitCode() && !channel->exitSignal() && ssh_channel_is_open(channel->channel()))
                    ssh_channel_request_send_signal(channel->channel(), "TERM");
            } catch (const std::exception &) {
                // Gone already: nothing left to stop.
            }
            worker.remove(id);
        });
    }
}

QCoro::Task<std::unique_ptr<SshProcessSession>> ClientSshProcessSession::start(std::shared_ptr<SshWorker> worker,
                                                                              QString command, bool allocatePty,
                                                                              SshEnvironment environment)
{
    std::unique_ptr<ClientSshProcessSession> session(new ClientSshProcessSession(worker));
    auto *owner = session.get();
    // A terminal's hang-up ends what runs on it; anything else runs under the watchdog.
    const QByteArray commandBytes = (allocatePty ? command : sshWatchedCommand(command)).toUtf8();
    auto request = worker->call<quint64>(
        [commandBytes, allocatePty, environment = std::move(environment), mailbox = session->mailbox_,
         owner](SshWorker &worker) {
            ssh_channel channel = openSessionChannel(worker);
            // From here the resource owns the channel and closes it on every path.
            auto resource = std::make_shared<Channel>(channel, mailbox, owner);
            if (allocatePty && ssh_channel_request_pty_size(channel, "xterm-256color", 80, 24) != SSH_OK) {
                const QString text = worker.lastError();
                resource->release(true);
                throw SshLibraryFailure(text);
            }
            // As OpenSSH's SendEnv: a variable the server refuses (AcceptEnv) is left unset.
            for (const auto &[name, value] : environment)
                ssh_channel_request_env(channel, name.constData(), value.constData());
            if (ssh_channel_request_exec(channel, commandBytes.constData()) != SSH_OK) {
                const QString text = worker.lastError();
                resource->release(true);
                throw SshLibraryFailure(text);
            }
            return worker.add(resource);
        });
    session->channelId_ = co_await request;
    co_return std::unique_ptr<SshProcessSession>(session.release());
}

void ClientSshProcessSession::deliver(bool isStderr, const QByteArray &chunk)
{
    if (isStderr) {
        pendingStderr_.deliver(isSignalConnected(QMetaMethod::fromSignal(&SshProcessSession::stderrData)), chunk,
                               [this](const QByteArray &bytes) { Q_EMIT stderrData(bytes); });
    } else {
        pendingStdout_.deliver(isSignalConnected(QMetaMethod::fromSignal(&SshProcessSession::stdoutData)), chunk,
                               [this](const QByteArray &bytes) { Q_EMIT stdoutData(bytes); });
    }
}

void ClientSshProcessSession::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&SshProcessSession::stdoutData) ||
        signal == QMetaMethod::fromSignal(&SshProcessSession::stderrData)) {
        // After the connect call returns, so the receiver is fully in place.
        QMetaObject::invokeMethod(this, &ClientSshProcessSession::flushPending, Qt::QueuedConnection);
    }
}

void ClientSshProcessSession::flushPending()
{
    if (isSignalConnected(QMetaMethod::fromSignal(&SshProcessSession::stdoutData)))
        pendingStdout_.flush([this](const QByteArray &bytes) { Q_EMIT stdoutData(bytes); });
    if (isSignalConnected(QMetaMethod::fromSignal(&SshProcessSession::stderrData)))
        pendingStderr_.flush([this](const QByteArray &bytes) { Q_EMIT stderrData(bytes); });
    if (ended_ && pendingStdout_.isEmpty() && pendingStderr_.isEmpty()) {
        Q_EMIT stdoutClosed();
        Q_EMIT stderrClosed();
    }
}

void ClientSshProcessSession::finish(SshProcessExit result)
{
    if (ended_)
        return;
    ended_ = true;
    exit_ = std::move(result);
    if (pendingStdout_.isEmpty())
        Q_EMIT stdoutClosed();
    if (pendingStderr_.isEmpty())
        Q_EMIT stderrClosed();
    Q_EMIT ended();
}

QCoro::Task<SshProcessExit> ClientSshProcessSession::exit()
{
    QPointer<ClientSshProcessSession> self(this);
    if (!ended_)
        co_await nextSignal(this, &ClientSshProcessSession::ended);
    if (!self)
        co_return SshProcessExit{};
    co_return SshProcessExit(exit_);
}

void ClientSshProcessSession::write(const QByteArray &bytes)
{
    if (inputClosed_ || terminated_ || bytes.isEmpty())
        return;
    worker_->post([id = channelId_, bytes](SshWorker &worker) {
        try {
            worker.get<Channel>(id)->writeAll(bytes);
        } catch (const std::exception &) {
            // The process has gone; its end arrives through the channel.
        }
    });
}

QCoro::Task<> ClientSshProcessSession::closeInput()
{
    if (inputClosed_)
        co_return;
    inputClosed_ = true;
    try {
        auto request = worker_->call<bool>([id = channelId_](SshWorker &worker) {
            ssh_channel_send_eof(worker.get<Channel>(id)->channel());
            return true;
        });
        co_await request;
    } catch (const std::exception &) {
        // A channel that has already ended has no input left to close.
    }
}

void ClientSshProcessSession::resizeTerminal(int columns, int rows)
{
    if (terminated_ || columns <= 0 || rows <= 0)
        return;
    worker_->post([id = channelId_, columns, rows](SshWorker &worker) {
        try {
            ssh_channel_change_pty_size(worker.get<Channel>(id)->channel(), columns, rows);
        } catch (const std::exception &) {
        }
    });
}

QCoro::Task<> ClientSshProcessSession::terminate()
{
    if (terminated_)
        co_return;
    terminated_ = true;
    QPointer<ClientSshProcessSession> self(this);
    const auto worker = worker_;
    const quint64 id = channelId_;
    const auto sendSignal = [worker, id](const char *name, bool onlyWithoutStatus) {
        return worker->call<bool>([id, name, onlyWithoutStatus](SshWorker &worker) {
            auto channel = worker.get<Channel>(id);
            if (onlyWithoutStatus && (channel->exitCode() || channel->exitSignal()))
                return false;
            if (ssh_channel_request_send_signal(channel->channel(), name) != SSH_OK)
                throw SshLibraryFailure(worker.lastError());
            return true;
        });
    };
    try {
        if (ended_)
            co_return;
        auto term = sendSignal("TERM", false);
        co_await term;
        QElapsedTimer waited;
        waited.start();
        while (self && !self->ended_ && !self->statusReported_ && waited.elapsed() < std::chrono::milliseconds(kTerminateGrace).count())
            co_await QCoro::sleepFor(kTerminatePollStep);
        if (!self || self->ended_ || self->statusReported_)
            co_return;
        auto kill = sendSignal("KILL", true);
        co_await kill;
    } catch (const std::exception &) {
        // The process could not be signalled: end its channel instead.
        worker->post([id](SshWorker &worker) { worker.remove(id); });
    }
}
