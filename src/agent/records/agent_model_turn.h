#pragma once

#include "agent/records/agent_provider_tool_event.h"
#include "agent/records/agent_tool_call.h"

#include <QList>
#include <QString>

#include <optional>

// The result of one model call; not stored.
struct AgentModelTurn {
    QString content;
    QString reasoning;
    QList<AgentToolCall> toolCalls;
    QList<AgentProviderToolEvent> providerToolEvents; // only the Responses protocol fills it
    std::optional<QString> finishReason;

    bool operator==(const AgentModelTurn &) const = default;
};
