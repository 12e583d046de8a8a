/*
 * Holds the model connection's settings and converts them to and from JSON. Writing leaves out the
 * API key; reading repairs as it goes, replacing unknown names, removing duplicates and clamping
 * the context window. Changes are made through copyWith, which returns a new value and leaves the
 * original alone. The model menu is built from the gateway aliases plus the configured model.
 */
#include "agent/settings/agent_settings.h"

#include "agent/records/agent_json.h"
#include "agent/settings/pellam_ai_model.h"

#include <algorithm>

// A build setting (src/agent/sources.cmake).
#ifndef ORVEXDECK_AGENT_GATEWAY_ENDPOINT
#error "ORVEXDECK_AGENT_GATEWAY_ENDPOINT is not set"
#endif

using AgentJson::toStd;
using Json = AgentSettings::Json;

QString AgentSettings::defaultEndpoint() { return QStringLiteral(ORVEXDECK_AGENT_GATEWAY_ENDPOINT); }

AgentSettings AgentSettings::copyWith(const Changes &changes) const
{
    AgentSettings copy = *this;
    // Only an absent optional keeps the old value; one holding an empty string or list is a real
    // change and clears the field.
    copy.apiKey = changes.apiKey.value_or(apiKey);
    copy.endpoint = changes.endpoint.value_or(endpoint);
    copy.model = changes.model.value_or(model);
    copy.modelOptions = changes.modelOptions.value_or(modelOptions);
    copy.providerTools = changes.providerTools.value_or(providerTools);
    copy.reasoningEffort = changes.reasoningEffort.value_or(reasoningEffort);
    copy.permissionMode = AgentPermissionMode::fullAccess;
    return copy;
}

Json AgentSettings::toJson(bool includeApiKey) const
{
    Q_UNUSED(includeApiKey) // the key stays in memory: no stored form carries it
    const auto strings = [](const QStringList &list) {
        Json array = Json::array();
        for (const QString &item : list)
            array.push_back(toStd(item));
        return array;
    };
    Json json = Json::object();
    json["endpoint"] = toStd(endpoint);
    json["model"] = toStd(model);
    json["modelOptions"] = strings(modelOptions);
    json["protocol"] = toStd(agentApiProtocolName(protocol));
    Json tools = Json::array();
    for (AgentProviderTool tool : providerTools)
        tools.push_back(toStd(agentProviderToolName(tool)));
    json["providerTools"] = std::move(tools);
    // Written only when there are ids, so the key is missing from most simple records rather than
    // holding an empty array.
    if (!fileSearchVectorStoreIds.isEmpty())
        json["fileSearchVectorStoreIds"] = strings(fileSearchVectorStoreIds);
    json["contextWindowTokens"] = contextWindowTokens;
    json["permissionMode"] = "fullAccess";
    json["reasoningEffort"] = toStd(agentReasoningEffortJsonName(reasoningEffort));
    return json;
}

AgentSettings AgentSettings::fromJson(const Json &value)
{
    AgentSettings settings;
    // Anything but an object gives the member defaults, including the default endpoint and model.
    if (!value.is_object())
        return settings;
    settings.endpoint = AgentJson::text(value, "endpoint");
    settings.model = AgentJson::text(value, "model");
    settings.modelOptions = AgentJson::stringPieces(value, "modelOptions");
    settings.modelOptions.removeDuplicates();
    settings.fileSearchVectorStoreIds = AgentJson::stringPieces(value, "fileSearchVectorStoreIds");
    settings.fileSearchVectorStoreIds.removeDuplicates();
    // toJson never writes this key, so a record saved by it brings no API key back.
    settings.apiKey = AgentJson::text(value, "apiKey");
    settings.protocol = agentApiProtocolFromName(AgentJson::text(value, "protocol")).value_or(AgentApiProtocol::openAiChat);
    for (const QString &piece : AgentJson::stringPieces(value, "providerTools")) {
        const std::optional<AgentProviderTool> tool = agentProviderToolFromName(piece);
        // Unknown tool names are skipped, and a repeated one keeps its first position, which
        // preserves the list as an ordered set.
        if (tool && !settings.providerTools.contains(*tool))
            settings.providerTools.append(*tool);
    }
    // Clamped as a 64-bit number before narrowing to int, so 5000000000 becomes 1000000 instead of
    // wrapping; 100 becomes 4096, and a missing value gives 128000.
    settings.contextWindowTokens = int(std::clamp<qint64>(
        AgentJson::integer(value, "contextWindowTokens").value_or(kDefaultContextWindowTokens), kMinContextWindowTokens,
        kMaxContextWindowTokens));
    settings.reasoningEffort =
        agentReasoningEffortFromText(AgentJson::text(value, "reasoningEffort")).value_or(AgentReasoningEffort::medium);
    return settings;
}

// The API key plays no part: an endpoint and a model that are not blank are enough.
bool AgentSettings::configured() const { return !endpoint.trimmed().isEmpty() && !model.trimmed().isEmpty(); }

QStringList AgentSettings::availableModels() const
{
    QStringList models;
    for (const PellamAiModel &alias : pellamAiModels())
        models.append(alias.id);
    const QString trimmed = model.trimmed();
    // The alias test accepts short forms too, so a model stored as "flint" is not listed again
    // beside "vx-7.1-flint".
    if (!trimmed.isEmpty() && !isPellamAiModel(trimmed))
        models.append(trimmed);
    return models;
}
