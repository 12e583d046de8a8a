#pragma once

#include "agent/model_client/agent_model_client.h"
#include "code/completion/code_completion_provider.h"

#include <functional>
#include <memory>

// Completions from the model the user configured for the agent, through a model client
// of its own: low reasoning effort, no tools, 35 s per request.
class AgentModelCodeCompletionProvider : public CodeCompletionProvider {
    Q_OBJECT
public:
    using SettingsLoader = std::function<QCoro::Task<AgentSettings>()>;

    static const QString kSystemInstruction;

    // Builds its client over a new HTTP client (createOrvexHttpClient, 120 s idle limit).
    explicit AgentModelCodeCompletionProvider(SettingsLoader loadSettings, QObject *parent = nullptr);
    // For tests: the client given.
    AgentModelCodeCompletionProvider(SettingsLoader loadSettings, std::unique_ptr<AgentModelClient> client,
                                     QObject *parent = nullptr);
    ~AgentModelCodeCompletionProvider() override;

    QCoro::Task<std::optional<CodeCompletionSuggestion>>
    complete(CodeCompletionRequest request, std::shared_ptr<CancelSignal> cancelSignal) override;
    // Closes the model client and with it the HTTP client.
    void dispose() override;

private:
    SettingsLoader loadSettings_;
    std::shared_ptr<AgentModelClient> client_;
};
