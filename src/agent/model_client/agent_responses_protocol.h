#pragma once

#include "agent/model_client/agent_model_call.h"
#include "agent/model_client/agent_stream_assembler.h"

#include <QHash>
#include <QMap>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The OpenAI Responses protocol, plain or streamed, with the provider-hosted tools
// (web search, file search, code interpreter, image generation).
namespace AgentResponsesProtocol {

using Json = nlohmann::ordered_json;

// Provider tool output is cut for display after this many characters.
inline constexpr qsizetype kMaxProviderOutputChars = 20000;

QCoro::Task<AgentModelTurn> complete(AgentModelCall call);

Json requestBody(const QList<AgentModelMessage> &messages, const AgentSettings &settings,
                 const QList<AgentToolDefinition> &tools);
Json inputItems(const QList<AgentModelMessage> &messages);
AgentModelTurn turnFromDecoded(const Json &object);

bool isProviderToolType(const QString &type);
QString providerToolName(const QString &type);
AgentProviderToolEvent providerToolFromItem(const Json &item, qsizetype position);
Json providerContextFromItem(const Json &item);

class StreamAssembler : public AgentStreamAssembler {
public:
    StreamAssembler(TextCallback onContent, TextCallback onReasoning);
    void handle(const Json &event) override;
    AgentModelTurn finish() override;
    // "response.completed" or "response.incomplete": the service ended the response.
    bool closed() const override { return status_.has_value(); }

private:
    struct StreamToolCall {
        qint64 order = 0;
        QString callId;
        QString name;
        QString arguments;
    };
    StreamToolCall &callFor(const Json &event, const Json *item);
    void handleItem(const Json &event, const Json &item);

    QList<QString> callKeys_;
    QHash<QString, StreamToolCall> calls_;
    QList<QString> providerKeys_;
    QHash<QString, Json> providerItems_;
    QMap<qint64, QString> keyByOutputIndex_;
    qint64 createdCalls_ = 0;
    std::optional<QString> status_;
    std::optional<AgentModelTurn> completed_;
    // The reasoning summary part the last delta belonged to ("item:index").
    QString summaryPart_;
};

} // namespace AgentResponsesProtocol
