#include "device_tools/ssh/client_ssh_forward_channel.h"

ClientSshForwardChannel::Resource::Resource(ssh_channel channel) : SshChannelResource(channel)
{
    setPaused(true);
}

void ClientSshForwardChannel::Resource::attach(std::shared_ptr<SshMailbox> mailbox, ClientSshForwardChannel *owner)
{
    mailbox_ = std::move(mailbox);
    owner_ = owner;
    if (endedBeforeAttach_)
        onEnded();
    else
        setPaused(false);
}

void ClientSshForwardChannel::Resource::onData(bool, QByteArray bytes)
{
    if (!mailbox_)
        return;
    auto *owner = owner_;
    mailbox_->post([owner, bytes] { owner->deliver(bytes); });
}

void ClientSshForwardChannel::Resource::onEnded()
{
    if (!mailbox_) {
        endedBeforeAttach_ = true;
        return;
    }
    auto *owner = owner_;
    mailbox_->post([owner] { owner->finish(); });
}

ClientSshForwardChannel::ClientSshForwardChannel(std::shared_ptr<SshWorker> worker, quint64 channelId)
    : worker_(std::move(worker)), mailbox_(std::make_shared<SshMailbox>(this)), channelId_(channelId)
{
}

std::unique_ptr<ClientSshForwardChannel> ClientSshForwardChannel::adopt(std::shared_ptr<SshWorker> worker,
                                                                        quint64 channelId)
{
    std::unique_ptr<ClientSshForwardChannel> channel(new ClientSshForwardChannel(worker, channelId));
    worker->post([channelId, mailbox = channel->mailbox_, owner = channel.get()](SshWorker &worker) {
        try {
            worker.get<Resource>(channelId)->attach(mailbox, owner);
        } catch (const std::exception &) {
            // Released before it was attached (the connection closed): say so.
            mailbox->post([owner] { owner->finish(); });
        }
    });
    return channel;
}

QCoro::Task<std::unique_ptr<SshForwardChannel>> ClientSshForwardChannel::open(std::shared_ptr<SshWorker> worker,
                                                                             QString host, int port)
{
    const QByteArray hostBytes = host.toUtf8();
    auto request = worker->call<quint64>([hostBytes, port](SshWorker &worker) {
        ssh_channel channel = ssh_channel_new(worker.session());
        if (!channel)
            throw SshLibraryFailure(worker.lastError());
        if (ssh_channel_open_forward(channel, hostBytes.constData(), port, "127.0.0.1", 0) != SSH_OK) {
            const QString text = worker.lastError();
            ssh_channel_free(channel); // never close a channel that did not open
            throw SshLibraryFailure(text);
        }
        return worker.add(std::make_shared<Resource>(channel));
    });
    const quint64 id = co_await request;
    co_return std::unique_ptr<SshForwardChannel>(adopt(worker, id).release());
}

ClientSshForwardChannel::~ClientSshForwardChannel()
{
    mailbox_->detach();
    if (!closed_ && !ended_)
        worker_->post([id = channelId_](SshWorker &worker) { worker.remove(id); });
}

void ClientSshForwardChannel::deliver(const QByteArray &chunk)
{
    pending_.deliver(isSignalConnected(QMetaMethod::fromSignal(&SshForwardChannel::data)), chunk,
                     [this](const QByteArray &bytes) { Q_EMIT data(bytes); });
}

void ClientSshForwardChannel::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&SshForwardChannel::data))
        QMetaObject::invokeMethod(this, &ClientSshForwardChannel::flushPending, Qt::QueuedConnection);
}

void ClientSshForwardChannel::flushPending()
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&SshForwardChannel::data)))
        return;
    pending_.flush([this](const QByteArray &bytes) { Q_EMIT data(bytes); });
    if (ended_)
        Q_EMIT closed();
}

void ClientSshForwardChannel::finish()
{
    if (ended_)
        return;
    ended_ = true;
    if (pending_.isEmpty())
        Q_EMIT closed();
}

void ClientSshForwardChannel::write(const QByteArray &bytes)
{
    if (bytes.isEmpty() || closed_)
        return;
    worker_->post([id = channelId_, bytes](SshWorker &worker) {
        try {
            worker.get<Resource>(id)->writeAll(bytes);
        } catch (const std::exception &) {
            // The stream has ended; its end arrives through the channel.
        }
    });
}

QCoro::Task<> ClientSshForwardChannel::close()
{
    if (closed_)
        co_return;
    closed_ = true;
    try {
        auto request = worker_->call<bool>([id = channelId_](SshWorker &worker) {
            worker.remove(id);
            return true;
        });
        co_await request;
    } catch (const std::exception &) {
        // The connection has already ended, and the channel with it.
    }
}
