/*
 * Sends a model request through the protocol named in the settings, after checking that they are
 * configured. Each call borrows the network manager and is given state_, the same object in which
 * the run token is read and set. The client must therefore stay alive and open while a call is
 * running.
 */
#include "agent/model_client/open_ai_compatible_agent_model_client.h"

#include "agent/model_client/agent_anthropic_messages_protocol.h"
#include "agent/model_client/agent_chat_completions_protocol.h"
#include "agent/model_client/agent_model_exception.h"
#include "agent/model_client/agent_model_messages.h"
#include "agent/model_client/agent_responses_protocol.h"

OpenAiCompatibleAgentModelClient::OpenAiCompatibleAgentModelClient(std::unique_ptr<QNetworkAccessManager> httpClient,
                                                                   std::chrono::milliseconds streamIdleTimeout)
    : httpClient_(std::move(httpClient)), streamIdleTimeout_(streamIdleTimeout)
{
}

OpenAiCompatibleAgentModelClient::~OpenAiCompatibleAgentModelClient() = default;

QCoro::Task<AgentModelTurn> OpenAiCompatibleAgentModelClient::complete(QList<AgentModelMessage> messages,
                                                                       AgentSettings settings,
                                                                       QList<AgentToolDefinition> tools,
                                                                       AgentModelCallOptions options)
{
    if (!settings.configured())
        throw AgentModelException(AgentModelMessages::notConfigured());
    AgentModelCall call{httpClient_.get(), state_,  streamIdleTimeout_, std::move(messages), std::move(settings),
                        std::move(tools),   std::move(options)};
    // Read from call, because settings was moved into it above.
    switch (call.settings.protocol) {
    case AgentApiProtocol::openAiChat: {
        QCoro::Task<AgentModelTurn> chat = AgentChatCompletionsProtocol::complete(std::move(call));
        co_return co_await std::move(chat);
    }
    case AgentApiProtocol::openAiResponses: {
        // The tool call preview is dropped for this protocol and for the Anthropic one; only the
        // chat protocol receives it.
        call.options.onToolCallPreview = nullptr;
        QCoro::Task<AgentModelTurn> responses = AgentResponsesProtocol::complete(std::move(call));
        co_return co_await std::move(responses);
    }
    case AgentApiProtocol::anthropicMessages: {
        call.options.onToolCallPreview = nullptr;
        QCoro::Task<AgentModelTurn> anthropic = AgentAnthropicMessagesProtocol::complete(std::move(call));
        co_return co_await std::move(anthropic);
    }
    }
    // Reached when the stored protocol value matches none of the cases, which is reported like
    // missing settings.
    throw AgentModelException(AgentModelMessages::notConfigured());
}

// Destroys the manager and the replies it still owns. No method here creates another, so closing
// is final.
void OpenAiCompatibleAgentModelClient::close() { httpClient_.reset(); }

std::optional<QString> OpenAiCompatibleAgentModelClient::runToken() const { return state_->runToken; }

// An empty optional clears the token.
void OpenAiCompatibleAgentModelClient::setRunToken(std::optional<QString> token) { state_->runToken = std::move(token); }
