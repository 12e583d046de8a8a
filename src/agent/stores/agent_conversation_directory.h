#pragma once

#include "agent/stores/agent_conversation_summary.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// Supplied by a host that keeps its own list of conversations (the board agent keeps
// one session per conversation): the agent panel lists, opens and deletes through it
// instead of through the session's stored conversations.
struct AgentConversationDirectory {
    std::optional<QString> currentId; // none: the session's active conversation is highlighted
    std::function<QCoro::Task<QList<AgentConversationSummary>>()> listSummaries;
    std::function<QCoro::Task<>(QString id)> openById;
    std::function<QCoro::Task<>(QString id)> deleteById; // the panel confirms first
};
