#pragma once

#include "agent/model_client/agent_model_call.h"
#include "agent/model_client/agent_stream_assembler.h"

#include <QMap>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The Anthropic Messages protocol, plain or streamed, with extended thinking when a
// reasoning effort applies.
//
// With thinking on, the API wants the thinking blocks of the assistant turn that asked
// for tools sent back, first, with their signatures, when the tool results follow. The
// turn therefore carries those blocks as provider context; kept on the assistant message
// (in memory only: stored conversations never keep them), they go back first in that
// message when it is the last assistant message of the history.
namespace AgentAnthropicMessagesProtocol {

using Json = nlohmann::ordered_json;

struct Input {
    QString system;
    Json messages = Json::array();
};

// The thinking budget of an effort, or none when no effort applies.
std::optional<int> thinkingBudget(const QString &model, AgentReasoningEffort chosen);

QCoro::Task<AgentModelTurn> complete(AgentModelCall call);

AgentModelHeaders headers(const AgentSettings &settings);
Json requestBody(const QList<AgentModelMessage> &messages, const AgentSettings &settings,
                 const QList<AgentToolDefinition> &tools);
Input convertHistory(const QList<AgentModelMessage> &messages, bool thinking);
AgentModelTurn turnFromDecoded(const Json &object);

class StreamAssembler : public AgentStreamAssembler {
public:
    StreamAssembler(TextCallback onContent, TextCallback onReasoning);
    void handle(const Json &event) override;
    AgentModelTurn finish() override;
    bool closed() const override { return stopped_; }

private:
    struct Block {
        qint64 index = 0;
        QString type;
        QString id;
        QString name;
        QString input;
        QString thinking;
        QString signature;
        std::optional<Json> redactedData;
    };
    Block &blockAt(qint64 index);

    QMap<qint64, Block> blocks_;
    std::optional<QString> stopReason_;
    bool stopped_ = false; // "message_stop" arrived
};

} // namespace AgentAnthropicMessagesProtocol
