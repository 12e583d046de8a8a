/*
 * Holds the draft behind the settings form and turns it back into settings, for saving as well as
 * for the connection test. Setters change one field each and end in the shared changed signal, on
 * which the view reads the derived values again: hints, option lists and which sections show.
 * Those are computed on each read from the protocol, model, effort and tools, so nothing has to be
 * kept in step. The test is a coroutine that can outlive the controller.
 */
#include "agent/panel/agent_settings_dialog_controller.h"

#include "agent/panel/agent_composer_rules.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

QList<int> agentContextWindowOptions(int current)
{
    QList<int> options{8000, 16000, 32000, 64000, 128000, 200000};
    // A window outside the standard list is added so that the current choice can still be shown;
    // 100000 ends up between 64000 and 128000.
    if (!options.contains(current))
        options.append(current);
    std::sort(options.begin(), options.end());
    return options;
}

QString agentContextWindowLabel(int tokens)
{
    // The lower bound keeps 0, which also divides evenly, from reading "0K tokens". 128000 gives
    // "128K tokens" and 1500 gives "1500 tokens".
    if (tokens >= 1000 && tokens % 1000 == 0)
        return QString::number(tokens / 1000) + QStringLiteral("K tokens");
    return QString::number(tokens) + QStringLiteral(" tokens");
}

QStringList parseAgentModelOptions(const QString &text)
{
    QStringList options;
    // A carriage return is no separator, but trimming removes it, so text with Windows line ends
    // parses the same. "a, b\na" gives a and b.
    static const QRegularExpression separators(QStringLiteral("[,\n]"));
    for (const QString &piece : text.split(separators)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty() && !options.contains(trimmed))
            options.append(trimmed);
    }
    return options;
}

// The vector-store ids are joined with a comma, which parseAgentModelOptions splits on again when
// the draft is read. The effort is stored as given and fitted to the model only when it is read.
AgentSettingsDialogController::AgentSettingsDialogController(const AgentSettings &settings, AgentSettingsTest test,
                                                             QObject *parent)
    : QObject(parent), test_(std::move(test)), endpoint_(settings.endpoint), model_(settings.model),
      key_(settings.apiKey), vectorStores_(settings.fileSearchVectorStoreIds.join(QStringLiteral(", "))),
      protocol_(settings.protocol), contextWindowTokens_(settings.contextWindowTokens),
      reasoningEffort_(settings.reasoningEffort), providerTools_(settings.providerTools)
{
}

// A test result speaks for the draft it ran on, so an edit drops the message. A test still running
// is not stopped by this.
void AgentSettingsDialogController::clearTestMessage()
{
    testMessage_.reset();
    emit changed();
}

void AgentSettingsDialogController::setEndpoint(const QString &text)
{
    // Writing back the same text must not count as an edit, or it would wipe the test message.
    if (text == endpoint_)
        return;
    endpoint_ = text;
    clearTestMessage();
}

void AgentSettingsDialogController::setModel(const QString &text)
{
    if (text == model_)
        return;
    model_ = text;
    // This has to follow the assignment, since the fit depends on the new model name. If the new
    // model has no effort to display, the stored one stays and is there again when the user
    // returns to a model that takes it.
    if (const std::optional<AgentReasoningEffort> shown = agentDisplayReasoningEffort(model_, reasoningEffort_))
        reasoningEffort_ = *shown;
    clearTestMessage();
}

void AgentSettingsDialogController::setApiKey(const QString &text)
{
    if (text == key_)
        return;
    key_ = text;
    clearTestMessage();
}

void AgentSettingsDialogController::setVectorStores(const QString &text)
{
    if (text == vectorStores_)
        return;
    vectorStores_ = text;
    clearTestMessage();
}

void AgentSettingsDialogController::setProtocolIndex(int index)
{
    // The view passes the enum value as a plain int. The cast relies on the values running from 0
    // to anthropicMessages, so a protocol added after that one needs this bound moved.
    if (index < 0 || index > int(AgentApiProtocol::anthropicMessages))
        return;
    protocol_ = AgentApiProtocol(index);
    clearTestMessage();
}

QVariantList AgentSettingsDialogController::protocolOptions() const
{
    QVariantList options;
    for (AgentApiProtocol protocol :
         {AgentApiProtocol::openAiChat, AgentApiProtocol::openAiResponses, AgentApiProtocol::anthropicMessages})
        options.append(QVariantMap{{QStringLiteral("value"), int(protocol)},
                                   {QStringLiteral("label"), agentApiProtocolLabel(protocol)}});
    return options;
}

QString AgentSettingsDialogController::protocolDescription() const { return agentApiProtocolDescription(protocol_); }

AgentSettingsFormText AgentSettingsFormText::of(const AgentSettings &settings)
{
    return {settings.endpoint, settings.model, settings.apiKey, settings.fileSearchVectorStoreIds.join(QStringLiteral(", "))};
}

AgentSettings AgentSettingsFormText::settings(AgentApiProtocol protocol, const QList<AgentProviderTool> &providerTools,
                                              int contextWindowTokens, AgentReasoningEffort reasoningEffort) const
{
    // Starts from default settings, not from those the dialog was opened with, so a field that is
    // not assigned below loses its earlier value.
    AgentSettings settings;
    settings.endpoint = endpoint.trimmed();
    settings.model = model.trimmed();
    settings.modelOptions = {};
    settings.apiKey = key;
    settings.protocol = protocol;
    settings.providerTools = providerTools;
    settings.fileSearchVectorStoreIds = parseAgentModelOptions(vectorStores);
    settings.contextWindowTokens = contextWindowTokens;
    settings.permissionMode = AgentPermissionMode::fullAccess;
    settings.reasoningEffort = reasoningEffort;
    return settings;
}

QString agentEndpointHint(AgentApiProtocol protocol)
{
    switch (protocol) {
    case AgentApiProtocol::openAiChat:
        return QStringLiteral("例如 http://localhost:11434/v1");
    case AgentApiProtocol::openAiResponses:
        return QStringLiteral("例如 https://api.openai.com/v1");
    case AgentApiProtocol::anthropicMessages:
        return QStringLiteral("例如 https://api.anthropic.com");
    }
    return QString();
}

QString AgentSettingsDialogController::endpointHint() const { return agentEndpointHint(protocol_); }

bool AgentSettingsDialogController::reasoningShown() const
{
    // The model must offer efforts to choose from, and one of them must be displayable for the
    // stored choice.
    return !supportedAgentReasoningEfforts(model_).isEmpty() &&
           agentDisplayReasoningEffort(model_, reasoningEffort_).has_value();
}

QVariantList AgentSettingsDialogController::reasoningOptions() const
{
    QVariantList options;
    for (AgentReasoningEffort effort : supportedAgentReasoningEfforts(model_))
        options.append(QVariantMap{{QStringLiteral("value"), int(effort)},
                                   {QStringLiteral("label"), agentReasoningEffortLabel(effort)}});
    return options;
}

int AgentSettingsDialogController::reasoningEffortIndex() const
{
    // Reports the effort fitted to the model, which can differ from the stored one.
    // draftSettings() uses the same helper, so the effort shown is the one saved.
    return int(agentShownReasoningEffort(model_, reasoningEffort_));
}

void AgentSettingsDialogController::setReasoningEffortIndex(int index)
{
    if (index < 0 || index > int(AgentReasoningEffort::ultra))
        return;
    reasoningEffort_ = AgentReasoningEffort(index);
    clearTestMessage();
}

QString AgentSettingsDialogController::reasoningKey() const
{
    // Built from the shown effort, so the key stays the same when a change of the stored effort
    // makes no visible difference.
    return QStringLiteral("agent-reasoning-") + model_ + u'-' +
           agentReasoningEffortJsonName(agentShownReasoningEffort(model_, reasoningEffort_));
}

QVariantList AgentSettingsDialogController::contextWindowOptions() const
{
    QVariantList options;
    for (int tokens : agentContextWindowOptions(contextWindowTokens_))
        options.append(QVariantMap{{QStringLiteral("value"), tokens},
                                   {QStringLiteral("label"), agentContextWindowLabel(tokens)}});
    return options;
}

void AgentSettingsDialogController::setContextWindowTokens(int tokens)
{
    contextWindowTokens_ = tokens;
    clearTestMessage();
}

QVariantList AgentSettingsDialogController::providerToolRows() const
{
    QVariantList rows;
    for (AgentProviderTool tool : {AgentProviderTool::webSearch, AgentProviderTool::fileSearch,
                                   AgentProviderTool::codeInterpreter, AgentProviderTool::imageGeneration})
        rows.append(QVariantMap{{QStringLiteral("tool"), int(tool)},
                                {QStringLiteral("name"), agentProviderToolName(tool)},
                                {QStringLiteral("label"), agentProviderToolLabel(tool)},
                                {QStringLiteral("description"), agentProviderToolDescription(tool)},
                                {QStringLiteral("checked"), providerTools_.contains(tool)}});
    return rows;
}

bool AgentSettingsDialogController::vectorStoresShown() const
{
    // Hiding the field clears neither its text nor the tool choice: draftSettings() passes both on
    // under the other protocols too.
    return toolsShown() && providerTools_.contains(AgentProviderTool::fileSearch);
}

void AgentSettingsDialogController::setKeyVisible(bool visible)
{
    if (visible == keyVisible_)
        return;
    // Showing the key changes nothing the test depends on, so the test message is kept here.
    keyVisible_ = visible;
    emit changed();
}

void AgentSettingsDialogController::setProviderTool(int tool, bool checked)
{
    if (tool < 0 || tool > int(AgentProviderTool::imageGeneration))
        return;
    const AgentProviderTool value = AgentProviderTool(tool);
    // The check keeps a tool from being listed twice when it is ticked again. The list follows the
    // order of ticking, while the rows keep their fixed order.
    if (checked && !providerTools_.contains(value))
        providerTools_.append(value);
    else if (!checked)
        providerTools_.removeAll(value);
    clearTestMessage();
}

// A QCoro task starts at once and runs on after its Task object is dropped, so the view has
// nothing to wait for.
void AgentSettingsDialogController::requestTest() { testConnection(); }

QCoro::Task<> AgentSettingsDialogController::testConnection()
{
    // One test at a time: a request during a running test is ignored.
    if (testing_)
        co_return;
    QPointer<AgentSettingsDialogController> self(this);
    testing_ = true;
    testMessage_.reset();
    emit changed();
    // A coroutine lambda reads its captures from the function object, so this local copy keeps
    // them alive when the controller, and test_ with it, is destroyed during the wait.
    const AgentSettingsTest test = test_;
    // The draft is taken once, here; edits made while the test runs do not reach it.
    QCoro::Task<std::optional<QString>> running = test(draftSettings());
    const std::optional<QString> failure = co_await std::move(running);
    // The dialog may have closed meanwhile: its result is dropped.
    if (!self)
        co_return;
    testing_ = false;
    testSucceeded_ = !failure;
    // A failure carries its own text; no value means success.
    testMessage_ = failure.value_or(QStringLiteral("模型连接成功。"));
    emit changed();
}

AgentSettings AgentSettingsDialogController::draftSettings() const
{
    return AgentSettingsFormText{endpoint_, model_, key_, vectorStores_}.settings(
        protocol_, providerTools_, contextWindowTokens_, agentShownReasoningEffort(model_, reasoningEffort_));
}
