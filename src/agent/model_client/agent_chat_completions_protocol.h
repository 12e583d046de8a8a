#pragma once

#include "agent/model_client/agent_model_call.h"
#include "agent/model_client/agent_stream_assembler.h"

#include <QMap>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>

// The OpenAI Chat Completions protocol, plain or streamed; the one protocol with
// tool-call previews while arguments stream.
namespace AgentChatCompletionsProtocol {

using Json = nlohmann::ordered_json;

QCoro::Task<AgentModelTurn> complete(AgentModelCall call);

// The request body before the streaming member.
Json requestBody(const QList<AgentModelMessage> &messages, const AgentSettings &settings,
                 const QList<AgentToolDefinition> &tools);
// A whole response object as a turn.
AgentModelTurn turnFromDecoded(const Json &object);
// Text of a content member in any of its shapes (text, list of parts).
QString contentString(const Json &value);
// Text of a reasoning member in any of its shapes (text, object, list).
QString reasoningString(const Json &value);

// Chunks of a streamed answer into a turn.
class StreamAssembler : public AgentStreamAssembler {
public:
    using Preview = std::function<void(qint64, const QString &, const QString &)>;

    StreamAssembler(TextCallback onContent, TextCallback onReasoning, Preview onToolCallPreview);
    void handle(const Json &event) override;
    AgentModelTurn finish() override;
    // The chunk with a finish reason is the answer's last word.
    bool closed() const override { return finishReason_.has_value(); }

private:
    struct PartialToolCall {
        qint64 index = 0;
        std::optional<QString> id;
        QString name;
        QString arguments;
    };

    Preview onToolCallPreview_;
    QList<qint64> callOrder_;
    QMap<qint64, PartialToolCall> calls_;
    std::optional<QString> finishReason_;
};

} // namespace AgentChatCompletionsProtocol
