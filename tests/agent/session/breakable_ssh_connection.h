#pragma once

#include "device_tools/ssh/ssh_exceptions.h"
#include "support/unusable_ssh_connection.h"

#include <memory>

// A real connection that the test can cut: once broken, every command fails the way a
// dropped SSH session does.
class BreakableSshConnection : public UnusableSshConnection {
public:
    explicit BreakableSshConnection(std::shared_ptr<SshConnection> inner) : inner_(std::move(inner)) {}

    QCoro::Task<std::unique_ptr<SshProcessSession>> startCommand(QString command, bool allocatePty) override
    {
        if (broken)
            throw SshConnectionException(QStringLiteral("SSH 命令执行失败：连接已断开。"));
        co_return co_await inner_->startCommand(command, allocatePty);
    }
    QCoro::Task<SshCommandResult> runCommand(QString command) override
    {
        if (broken)
            throw SshConnectionException(QStringLiteral("SSH 命令执行失败：连接已断开。"));
        co_return co_await inner_->runCommand(command);
    }
    QCoro::Task<> close() override { co_await inner_->close(); }

    bool broken = false;

private:
    std::shared_ptr<SshConnection> inner_;
};
