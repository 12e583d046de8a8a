#pragma once

#include "agent/records/agent_tool_call.h"

#include <QString>

// A tool call waiting for the user's approval; board tools supply their own question.
struct AgentToolApprovalRequest {
    AgentToolCall call;
    QString prompt = QStringLiteral("执行此操作？");

    bool operator==(const AgentToolApprovalRequest &) const = default;
};
