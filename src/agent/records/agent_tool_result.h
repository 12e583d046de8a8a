#pragma once

#include "agent/records/agent_tool_call.h"

#include <QString>
#include <nlohmann/json.hpp>

// The outcome of running one tool call. output goes back to the model as the tool
// message; data carries extra facts for the session ("background_task": true makes it
// refresh its background tasks).
struct AgentToolResult {
    AgentToolCall call;
    QString output;
    bool success = false;
    nlohmann::ordered_json data = nlohmann::ordered_json::object();

    // Executors prepare results with a placeholder call and attach the real one here.
    AgentToolResult copyWithCall(AgentToolCall realCall) const
    {
        AgentToolResult copy = *this;
        copy.call = std::move(realCall);
        return copy;
    }

    bool operator==(const AgentToolResult &) const = default;
};
