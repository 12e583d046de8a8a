/*
 * Asks a chat model for a completion and turns its answer into a suggestion. Each call loads the
 * settings anew, sends one system and one user message, and passes the finished answer to
 * parseCodeCompletionSuggestion(). Nothing is caught here, so a failure while loading settings or
 * calling the model reaches whoever awaits the task.
 */
#include "code/completion/agent_model_code_completion_provider.h"

#include "agent/model_client/open_ai_compatible_agent_model_client.h"
#include "code/completion/code_completion_text.h"
#include "network/orvex_http_client.h"

#include <chrono>

using namespace std::chrono_literals;

// The names insertText, replacePrefixLength and replaceSuffixLength are the keys
// parseCodeCompletionSuggestion() looks up, so a rename has to be made in both places.
const QString AgentModelCodeCompletionProvider::kSystemInstruction = QStringLiteral(
    "You are a code completion engine. Predict the smallest useful completion or local edit at the cursor. "
    "Return only strict JSON with this schema: "
    "{\"insertText\":\"string\",\"replacePrefixLength\":0,\"replaceSuffixLength\":0,\"confidence\":0.0}. "
    "Replacement lengths are character counts around the cursor. Use zero for both when insertion is enough. "
    "Return an empty insertText when no useful completion is clear. Do not use Markdown and do not explain.");

AgentModelCodeCompletionProvider::AgentModelCodeCompletionProvider(SettingsLoader loadSettings, QObject *parent)
    : AgentModelCodeCompletionProvider(std::move(loadSettings),
                                       std::make_unique<OpenAiCompatibleAgentModelClient>(createOrvexHttpClient(),
                                                                                          120000ms),
                                       parent)
{
}

AgentModelCodeCompletionProvider::AgentModelCodeCompletionProvider(SettingsLoader loadSettings,
                                                                   std::unique_ptr<AgentModelClient> client,
                                                                   QObject *parent)
    : CodeCompletionProvider(parent), loadSettings_(std::move(loadSettings)), client_(std::move(client))
{
}

AgentModelCodeCompletionProvider::~AgentModelCodeCompletionProvider() { dispose(); }

void AgentModelCodeCompletionProvider::dispose()
{
    // The pointer is kept after closing, so an explicit dispose() followed by the destructor calls
    // close() twice.
    if (client_)
        client_->close();
}

QCoro::Task<std::optional<CodeCompletionSuggestion>>
AgentModelCodeCompletionProvider::complete(CodeCompletionRequest request,
                                           std::shared_ptr<CancelSignal> cancelSignal)
{
    // The client outlives this call even when the provider goes meanwhile.
    const std::shared_ptr<AgentModelClient> client = client_;
    // The last use of a member in this coroutine. After the first suspension only locals,
    // parameters and statics are used, because the provider may be destroyed while the settings
    // load.
    auto loading = loadSettings_();
    const AgentSettings settings = co_await loading;
    if (!settings.configured())
        co_return std::nullopt;
    // The changes go into a copy made for this request; the loaded settings stay as they were.
    AgentSettings requestSettings = settings;
    requestSettings.providerTools.clear();
    requestSettings.reasoningEffort = AgentReasoningEffort::low;

    AgentModelMessage system;
    system.role = QStringLiteral("system");
    system.content = kSystemInstruction;
    AgentModelMessage user;
    user.role = QStringLiteral("user");
    user.content = buildCodeCompletionPrompt(request);

    AgentModelCallOptions options;
    options.cancelSignal = std::move(cancelSignal);
    // Partial content is ignored because an incomplete JSON object cannot be parsed; the answer is
    // read once, from turn.content.
    options.onContent = [](const QString &) {};
    options.timeout = 35000ms;
    const QList<AgentModelMessage> messages{system, user};
    auto completing = client->complete(messages, requestSettings, {}, options);
    const AgentModelTurn turn = co_await completing;
    co_return parseCodeCompletionSuggestion(turn.content);
}
