#pragma once

#include "common/cancel_signal.h"
#include "agent/records/agent_model_message.h"
#include "agent/records/agent_model_turn.h"
#include "agent/records/agent_tool_definition.h"
#include "agent/settings/agent_settings.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The optional parts of one model call. Passing onContent selects streaming.
struct AgentModelCallOptions {
    static constexpr std::chrono::milliseconds kDefaultTimeout{300000};

    std::shared_ptr<CancelSignal> cancelSignal;
    std::function<void(const QString &)> onContent;
    std::function<void(const QString &)> onReasoning;
    // Stream index, name as received, the whole arguments text so far (Chat Completions only).
    std::function<void(qint64, const QString &, const QString &)> onToolCallPreview;
    std::chrono::milliseconds timeout = kDefaultTimeout;
};

// How the agent engine reaches a language model.
class AgentModelClient {
public:
    virtual ~AgentModelClient() = default;
    // Fails with AgentModelException, AgentModelCancelled, or the stream's own failure.
    virtual QCoro::Task<AgentModelTurn> complete(QList<AgentModelMessage> messages, AgentSettings settings,
                                                 QList<AgentToolDefinition> tools,
                                                 AgentModelCallOptions options = {}) = 0;
    virtual void close() = 0;
};

// A client whose streamed answers may hand it a run token that later requests echo.
// The owner clears the token at the start of every turn.
class AgentRunAwareModelClient {
public:
    virtual ~AgentRunAwareModelClient() = default;
    virtual std::optional<QString> runToken() const = 0;
    virtual void setRunToken(std::optional<QString> token) = 0;
};
