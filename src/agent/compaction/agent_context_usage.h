#pragma once

#include "agent/records/agent_model_message.h"

#include <QList>

// ready, warning and full come from an estimate; compressing is shown by the session
// while a compaction runs.
enum class AgentContextStatus { ready, warning, full, compressing };

// The estimated use of the model's context window.
struct AgentContextUsage {
    int usedTokens = 0;
    int windowTokens = 0;
    int inputLimitTokens = 0; // the part of the window the request's input may use
    AgentContextStatus status = AgentContextStatus::ready;

    // Against the whole window, 0..1.
    double ratio() const;
    AgentContextUsage copyWith(AgentContextStatus newStatus) const;

    bool operator==(const AgentContextUsage &) const = default;
};

// The history to send, its usage, and whether older messages were summarised.
struct AgentContextPreparation {
    QList<AgentModelMessage> messages;
    AgentContextUsage usage;
    bool compacted = false;
};
