#pragma once

#include "device_tools/ssh/ssh_connection.h"
#include "device_tools/ssh/ssh_pending_output.h"
#include "device_tools/ssh/ssh_worker.h"

// A remote process on its own session channel of a connection's worker.
class ClientSshProcessSession : public SshProcessSession {
    Q_OBJECT
public:
    // Opens the channel, asks for a terminal when wanted, sets the environment the
    // server accepts of `environment` and starts command.
    static QCoro::Task<std::unique_ptr<SshProcessSession>> start(std::shared_ptr<SshWorker> worker, QString command,
                                                                bool allocatePty, SshEnvironment environment = {});
    ~ClientSshProcessSession() override;

    QCoro::Task<SshProcessExit> exit() override;
    void write(const QByteArray &bytes) override;
    QCoro::Task<> closeInput() override;
    void resizeTerminal(int columns, int rows) override;
    QCoro::Task<> terminate() override;

Q_SIGNALS:
    void ended();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    class Channel;
    explicit ClientSshProcessSession(std::shared_ptr<SshWorker> worker);
    void deliver(bool isStderr, const QByteArray &chunk);
    void finish(SshProcessExit result);
    void flushPending();

    std::shared_ptr<SshWorker> worker_;
    std::shared_ptr<SshMailbox> mailbox_;
    quint64 channelId_ = 0;
    bool inputClosed_ = false;
    bool terminated_ = false;
    bool statusReported_ = false;
    bool ended_ = false;
    SshProcessExit exit_;
    SshPendingOutput pendingStdout_;
    SshPendingOutput pendingStderr_;
};
