#pragma once

#include "agent/model_client/agent_model_client.h"
#include "agent/model_client/agent_model_http_exchange.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

using AgentModelHeaders = QList<std::pair<QByteArray, QByteArray>>;

// What outlives one call on the client: the run token of its last streamed answer.
struct AgentModelClientState {
    std::optional<QString> runToken;
};

// Everything one protocol call works with, held by value in its coroutines.
struct AgentModelCall {
    static constexpr const char *kRunTokenHeader = "x-orvexdeck-run-token";

    QPointer<QNetworkAccessManager> http;
    std::shared_ptr<AgentModelClientState> state;
    std::chrono::milliseconds streamIdleTimeout{120000};
    QList<AgentModelMessage> messages;
    AgentSettings settings;
    QList<AgentToolDefinition> tools;
    AgentModelCallOptions options;

    bool streaming() const { return bool(options.onContent); }
    // Chat Completions and Responses: JSON both ways, the bearer key when there is one,
    // then the run token when one is held.
    AgentModelHeaders openAiHeaders() const;
    // After every streamed request, whatever its status: a non-empty token replaces the held one.
    void captureRunToken(const AgentModelStreamResponse &response) const;
};

namespace AgentModelRequests {

// The headers with "accept" asking for an event stream.
AgentModelHeaders streamingHeaders(AgentModelHeaders headers);
// The body with "stream": true as its last member.
nlohmann::ordered_json streamingBody(nlohmann::ordered_json body);
QByteArray encode(const nlohmann::ordered_json &body);

} // namespace AgentModelRequests
