#pragma once

#include "agent/model_client/agent_model_call.h"
#include "agent/model_client/agent_model_client.h"

#include <QNetworkAccessManager>

#include <chrono>
#include <memory>

// The one model client: every call reads its protocol and endpoint from the settings it
// is given, so one client serves all three protocols. Built over the shared HTTP client
// (createOrvexHttpClient) so the proxy follows the environment.
class OpenAiCompatibleAgentModelClient : public AgentModelClient, public AgentRunAwareModelClient {
public:
    static constexpr std::chrono::milliseconds kStreamIdleTimeout{120000};

    explicit OpenAiCompatibleAgentModelClient(std::unique_ptr<QNetworkAccessManager> httpClient,
                                              std::chrono::milliseconds streamIdleTimeout = kStreamIdleTimeout);
    ~OpenAiCompatibleAgentModelClient() override;

    QCoro::Task<AgentModelTurn> complete(QList<AgentModelMessage> messages, AgentSettings settings,
                                         QList<AgentToolDefinition> tools, AgentModelCallOptions options = {}) override;
    // Closes the HTTP client; calls still running fail.
    void close() override;

    std::optional<QString> runToken() const override;
    void setRunToken(std::optional<QString> token) override;

private:
    std::unique_ptr<QNetworkAccessManager> httpClient_;
    std::shared_ptr<AgentModelClientState> state_ = std::make_shared<AgentModelClientState>();
    std::chrono::milliseconds streamIdleTimeout_;
};
