#pragma once

#include "agent/compaction/agent_context_usage.h"
#include "agent/records/agent_model_message.h"
#include "agent/records/agent_tool_definition.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

// Estimates how much of the model's context window the history and the offered tools
// take, without calling the model, and compacts the history when it no longer fits:
// the messages before the current turn are replaced by one summary the model writes.
// Stateless; all state lives in the session's history.
class AgentContextManager {
public:
    // Receives the messages to summarise, gives the model's reply text.
    using Summariser = std::function<QCoro::Task<QString>(QList<AgentModelMessage>)>;

    static AgentContextUsage estimate(const QList<AgentModelMessage> &history, int windowTokens,
                                      const QList<AgentToolDefinition> &tools);

    // The history unchanged while it fits the input limit, else compacted. Fails with
    // AgentFormatException when the summary comes back empty; the summariser's own
    // failures pass through.
    static QCoro::Task<AgentContextPreparation> prepare(Summariser summariser, QList<AgentModelMessage> history,
                                                        int windowTokens, QList<AgentToolDefinition> tools);

    // Token counts: ASCII at four characters a token, every other character one.
    static int textTokens(const QString &text);
    static int messageTokens(const AgentModelMessage &message);
    static int toolTokens(const AgentToolDefinition &tool);
};
