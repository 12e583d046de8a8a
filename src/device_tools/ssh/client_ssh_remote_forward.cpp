#include "device_tools/ssh/client_ssh_remote_forward.h"

#include "device_tools/ssh/client_ssh_forward_channel.h"

#include <QRandomGenerator>

namespace {
// libssh 0.10 often misreads the device's answer when the device is asked to choose
// the port (port 0), so the port is chosen here, from the dynamic range, and another
// one is tried when the device refuses it (it may be taken).
constexpr int kPortAttempts = 8;
constexpr int kFirstPort = 20000;
constexpr int kLastPort = 60999;
} // namespace

class ClientSshRemoteForward::Listener : public SshForwardListener {
public:
    Listener(std::shared_ptr<SshMailbox> mailbox, ClientSshRemoteForward *owner)
        : mailbox_(std::move(mailbox)), owner_(owner)
    {
    }
    void deliver(SshWorker &worker, ssh_channel channel) override
    {
        const quint64 id = worker.add(std::make_shared<ClientSshForwardChannel::Resource>(channel));
        auto *owner = owner_;
        mailbox_->post([owner, id] { owner->arrived(id); });
    }
    void release(bool) override {}

private:
    std::shared_ptr<SshMailbox> mailbox_;
    ClientSshRemoteForward *owner_;
};

ClientSshRemoteForward::ClientSshRemoteForward(std::shared_ptr<SshWorker> worker, QString host)
    : worker_(std::move(worker)), mailbox_(std::make_shared<SshMailbox>(this)), host_(std::move(host))
{
}

QCoro::Task<std::unique_ptr<SshRemoteForward>> ClientSshRemoteForward::open(std::shared_ptr<SshWorker> worker,
                                                                           QString host)
{
    std::unique_ptr<ClientSshRemoteForward> forward(new ClientSshRemoteForward(worker, host));
    struct Bound {
        int port = 0;
        quint64 listenerId = 0;
    };
    const QByteArray hostBytes = host.toUtf8();
    auto request = worker->call<Bound>(
        [hostBytes, mailbox = forward->mailbox_, owner = forward.get()](SshWorker &worker) {
            ssh_session session = worker.session();
            worker.settleGlobalRequests();
            for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
                const int port = int(QRandomGenerator::global()->bounded(kFirstPort, kLastPort + 1));
                int boundPort = 0;
                if (ssh_channel_listen_forward(session, hostBytes.constData(), port, &boundPort) == SSH_OK) {
                    const int listening = boundPort > 0 ? boundPort : port;
                    const quint64 id = worker.add(std::make_shared<Listener>(mailbox, owner));
                    worker.listenForwards(listening, id);
                    return Bound{listening, id};
                }
                if (!ssh_is_connected(session))
                    throw SshLibraryFailure(worker.lastError());
            }
            return Bound{};
        });
    const Bound bound = co_await request;
    if (bound.port == 0)
        co_return std::unique_ptr<SshRemoteForward>();
    forward->port_ = bound.port;
    forward->listenerId_ = bound.listenerId;
    co_return std::unique_ptr<SshRemoteForward>(forward.release());
}

ClientSshRemoteForward::~ClientSshRemoteForward()
{
    mailbox_->detach();
    if (!closed_ && listenerId_ != 0) {
        worker_->post([id = listenerId_, port = port_, host = host_.toUtf8()](SshWorker &worker) {
            worker.remove(id);
            if (worker.hasSession() && ssh_is_connected(worker.session()) && !worker.goneText()) {
                worker.settleGlobalRequests();
                ssh_channel_cancel_forward(worker.session(), host.constData(), port);
            }
        });
    }
    for (quint64 id : std::as_const(pending_))
        worker_->post([id](SshWorker &worker) { worker.remove(id); });
}

void ClientSshRemoteForward::arrived(quint64 channelId)
{
    if (closed_ || !isSignalConnected(QMetaMethod::fromSignal(&SshRemoteForward::connection)) || !pending_.isEmpty()) {
        if (closed_)
            worker_->post([channelId](SshWorker &worker) { worker.remove(channelId); });
        else
            pending_.append(channelId);
        return;
    }
    Q_EMIT connection(ClientSshForwardChannel::adopt(worker_, channelId).release());
}

void ClientSshRemoteForward::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&SshRemoteForward::connection))
        QMetaObject::invokeMethod(this, &ClientSshRemoteForward::flushPending, Qt::QueuedConnection);
}

void ClientSshRemoteForward::flushPending()
{
    if (closed_ || !isSignalConnected(QMetaMethod::fromSignal(&SshRemoteForward::connection)))
        return;
    const auto ids = std::move(pending_);
    pending_.clear();
    for (quint64 id : ids)
        Q_EMIT connection(ClientSshForwardChannel::adopt(worker_, id).release());
}

QCoro::Task<> ClientSshRemoteForward::close()
{
    if (closed_)
        co_return;
    closed_ = true;
    try {
        auto request = worker_->call<bool>([id = listenerId_, port = port_, host = host_.toUtf8()](SshWorker &worker) {
            worker.remove(id);
            // Only while the transport lives: a cancel on a dead connection has no one to go to.
            if (worker.hasSession() && ssh_is_connected(worker.session()) && !worker.goneText()) {
                worker.settleGlobalRequests();
                ssh_channel_cancel_forward(worker.session(), host.constData(), port);
            }
            return true;
        });
        co_await request;
    } catch (const std::exception &) {
        // The connection has already ended, and the listener with it.
    }
}
