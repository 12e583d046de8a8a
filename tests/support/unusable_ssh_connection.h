#pragma once

#include "device_tools/ssh/ssh_connection.h"

#include <functional>
#include <stdexcept>

// An SSH connection that may be handed around and closed but not used: a connection of
// a foreign class, or a login that its holder must never touch. Every use throws.
class UnusableSshConnection : public SshConnection {
public:
    explicit UnusableSshConnection(std::function<void()> onClose = {}) : onClose_(std::move(onClose)) {}
    QCoro::Task<SshCommandResult> runCommand(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<std::unique_ptr<SshProcessSession>> startCommand(QString, bool) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<std::unique_ptr<SftpConnection>> openSftp() override { throw std::logic_error("unused"); }
    QCoro::Task<std::unique_ptr<SshForwardChannel>> forwardLocal(QString, int) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<std::unique_ptr<SshRemoteForward>> forwardRemote(QString) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<> close() override
    {
        if (onClose_)
            onClose_();
        co_return;
    }

private:
    std::function<void()> onClose_;
};
