#pragma once

#include "agent/records/agent_provider_tool_event.h"
#include "agent/records/agent_tool_call.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// The result of one model call; not stored.
struct AgentModelTurn {
    QString content;
    QString reasoning;
    QList<AgentToolCall> toolCalls;
    QList<AgentProviderToolEvent> providerToolEvents; // only the Responses protocol fills it
    std::optional<QString> finishReason;
    // Items the provider wants back with this assistant turn in a follow-up request
    // (signed thinking blocks on the Anthropic protocol); the session keeps them on the
    // assistant message.
    QList<nlohmann::ordered_json> providerContext;

    bool operator==(const AgentModelTurn &) const = default;
};
