#pragma once

#include "device_tools/ssh/ssh_connection.h"
#include "device_tools/ssh/ssh_worker.h"

#include <QList>

// A "tcpip-forward" listener on the device. Connections that arrive before anything is
// connected to `connection` are kept until something is.
class ClientSshRemoteForward : public SshRemoteForward {
    Q_OBJECT
public:
    // Asks the device to listen on host; nothing when it refuses.
    static QCoro::Task<std::unique_ptr<SshRemoteForward>> open(std::shared_ptr<SshWorker> worker, QString host);
    ~ClientSshRemoteForward() override;

    int port() const override { return port_; }
    QCoro::Task<> close() override;

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    class Listener;
    ClientSshRemoteForward(std::shared_ptr<SshWorker> worker, QString host);
    void arrived(quint64 channelId);
    void flushPending();

    std::shared_ptr<SshWorker> worker_;
    std::shared_ptr<SshMailbox> mailbox_;
    QString host_;
    int port_ = 0;
    quint64 listenerId_ = 0;
    bool closed_ = false;
    QList<quint64> pending_;
};
