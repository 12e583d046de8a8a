#pragma once

#include "device_tools/ssh/ssh_channel_resource.h"
#include "device_tools/ssh/ssh_connection.h"
#include "device_tools/ssh/ssh_pending_output.h"

// One forwarded TCP stream ("direct-tcpip" or "forwarded-tcpip") on a connection's worker.
class ClientSshForwardChannel : public SshForwardChannel {
    Q_OBJECT
public:
    // The worker's side. Until a UI object is attached it reads nothing, so early data
    // waits in the channel window.
    class Resource : public SshChannelResource {
    public:
        explicit Resource(ssh_channel channel);
        void attach(std::shared_ptr<SshMailbox> mailbox, ClientSshForwardChannel *owner);

    protected:
        void onData(bool isStderr, QByteArray bytes) override;
        void onEnded() override;

    private:
        std::shared_ptr<SshMailbox> mailbox_;
        ClientSshForwardChannel *owner_ = nullptr;
        bool endedBeforeAttach_ = false;
    };

    // Makes the UI object for a channel resource already added to the worker and
    // starts its reading.
    static std::unique_ptr<ClientSshForwardChannel> adopt(std::shared_ptr<SshWorker> worker, quint64 channelId);

    // Opens a "direct-tcpip" channel to host:port as seen from the device.
    static QCoro::Task<std::unique_ptr<SshForwardChannel>> open(std::shared_ptr<SshWorker> worker, QString host,
                                                               int port);

    ~ClientSshForwardChannel() override;

    void write(const QByteArray &bytes) override;
    QCoro::Task<> close() override;

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    explicit ClientSshForwardChannel(std::shared_ptr<SshWorker> worker, quint64 channelId);
    void deliver(const QByteArray &chunk);
    void finish();
    void flushPending();

    std::shared_ptr<SshWorker> worker_;
    std::shared_ptr<SshMailbox> mailbox_;
    quint64 channelId_;
    bool ended_ = false;
    bool closed_ = false;
    SshPendingOutput pending_;
};
