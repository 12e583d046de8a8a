#pragma once

#include "agent/records/agent_date_time.h"

#include <QString>

// One row of a conversation list, sorted newest change first.
struct AgentConversationSummary {
    QString id;
    QString title;
    QString preview; // empty when the host has none
    AgentDateTime updatedAt;
    QString workingDirectory;

    bool operator==(const AgentConversationSummary &) const = default;
};
