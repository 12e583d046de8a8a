#pragma once

#include "agent/remote_tools/agent_remote_tools.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_test_support.h"
#include "fixtures/sshd/sshd_test_suite.h"
#include "support/await_task.h"

#include <QTemporaryDir>
#include "support/sshd_rig_connector.h"

// A tools object for the private sshd's user, opening its own connection through a
// connector with a throwaway host-key record, and a second connection for the test's
// own look at the device.
class RemoteToolsTest : public SshdTestSuite {
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override
    {
        SshdTestSuite::SetUp();
        connector_ = std::make_shared<SshdRigConnector>(
            std::make_shared<SshKnownHosts>(keys_.filePath(QStringLiteral("known_hosts.json"))));
        tools_ = makeTools();
    }
    void TearDown() override
    {
        if (tools_)
            awaitTask(tools_->close());
        if (shell_)
            awaitTask(shell_->close());
    }

    std::unique_ptr<AgentRemoteTools> makeTools(std::shared_ptr<SshConnection> shared = nullptr)
    {
        return std::make_unique<AgentRemoteTools>(sshd_->host(), sshd_->user(), sshd_->password(), shared, connector_,
                                                  sshd_->port());
    }

    AgentToolResult call(const QString &name, Json arguments = Json::object(),
                         std::shared_ptr<CancelSignal> cancel = nullptr)
    {
        AgentToolCall toolCall{QStringLiteral("call-1"), name, std::move(arguments)};
        AgentToolResult result = awaitTask(tools_->execute(toolCall, cancel), 120000);
        EXPECT_EQ(result.call, toolCall);
        return result;
    }

    // Runs a command as the device's user on the test's own connection.
    SshCommandResult shell(const QString &command)
    {
        if (!shell_)
            shell_ = awaitTask(connector_->connect(ssh_test::profileFor(*sshd_)));
        return awaitTask(shell_->runCommand(command), 60000);
    }
    QString shellOut(const QString &command) { return shell(command).stdoutText; }

    QString home() const { return sshd_->home(); }

    QTemporaryDir keys_;
    std::shared_ptr<ClientSshConnector> connector_;
    std::shared_ptr<SshConnection> shell_;
    std::unique_ptr<AgentRemoteTools> tools_;
};

inline std::string s(const QString &text) { return text.toStdString(); }
