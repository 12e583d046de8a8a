#pragma once

#include "device_tools/ssh/ssh_connection.h"

#include <memory>
#include <stdexcept>

// A connection that does nothing but note that it was closed (into `closed`, which the
// test owns, when given).
class ClosingSshConnection : public SshConnection {
public:
    explicit ClosingSshConnection(bool *closedFlag = nullptr) : closedFlag_(closedFlag) {}

    bool closed = false;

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
        closed = true;
        if (closedFlag_)
            *closedFlag_ = true;
        co_return;
    }

private:
    bool *closedFlag_;
};
