#pragma once

#include "common/cancel_signal.h"
#include "agent/records/agent_tool_result.h"
#include "device_tools/ssh/ssh_connection.h"

#include <chrono>
#include <functional>
#include <memory>

#include "device_tools/ssh/ssh_exceptions.h"

// The script did not end within its time limit; the connection itself may be fine.
class AgentRemoteCommandTimeout : public SshConnectionException {
public:
    using SshConnectionException::SshConnectionException;
};

struct AgentRemoteScriptOptions {
    std::chrono::seconds timeout{45};
    std::shared_ptr<CancelSignal> cancelSignal;
    // Runs (and is awaited) before the cancellation is raised; its failure is ignored.
    std::function<QCoro::Task<>()> onCancel;
};

// Runs one generated script on the device. The command line stays a short fixed frame
// that starts bash (or sh where bash is missing) and reads the script from the exec
// channel's standard input, so scripts carrying large file contents never meet the
// kernel's limit on one command argument.
//
// Fails with SshConnectionException (the SSH layer's, or the time-out's message) and
// with AgentOperationCancelled when the cancel signal fires first.
QCoro::Task<SshCommandResult> runAgentRemoteScript(std::shared_ptr<SshConnection> connection, QString script,
                                                   AgentRemoteScriptOptions options = {});

// The fixed command line of every script.
QString agentRemoteScriptFrame();

// The text the model sees for a finished script: output, "stderr:" block, exit-code
// line, cut at 20000 characters; it succeeds exactly for exit code 0.
AgentToolResult agentCommandResult(const SshCommandResult &result);

// Text cut at 20000 UTF-16 code units with the notice appended.
QString agentCapOutput(const QString &text);
