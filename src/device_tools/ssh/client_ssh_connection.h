#pragma once

#include "device_tools/ssh/ssh_connection.h"
#include "device_tools/ssh/ssh_worker.h"

// An authenticated connection; its worker thread owns the libssh session and every
// channel opened on it. Closing it (or dropping its last owner) ends all of them.
class ClientSshConnection : public SshConnection {
public:
    explicit ClientSshConnection(std::shared_ptr<SshWorker> worker);
    ~ClientSshConnection() override;

    QCoro::Task<SshCommandResult> runCommand(QString command) override;
    QCoro::Task<std::unique_ptr<SshProcessSession>> startCommand(QString command, bool allocatePty = false) override;
    // The same with environment requests before the command; refused ones are skipped.
    QCoro::Task<std::unique_ptr<SshProcessSession>> startCommand(QString command, bool allocatePty,
                                                                 SshEnvironment environment);
    QCoro::Task<std::unique_ptr<SftpConnection>> openSftp() override;
    QCoro::Task<std::unique_ptr<SshForwardChannel>> forwardLocal(QString host, int port) override;
    QCoro::Task<std::unique_ptr<SshRemoteForward>> forwardRemote(QString host) override;
    QCoro::Task<> close() override;

    bool isClosed() const { return closed_; }

    // Output a command may produce before runCommand gives up on it.
    static constexpr qint64 kCommandOutputCap = 32 * 1024 * 1024;

private:
    std::shared_ptr<SshWorker> worker_;
    bool closed_ = false;
};
