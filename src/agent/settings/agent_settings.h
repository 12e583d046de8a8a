#pragma once

#include "agent/settings/agent_api_protocol.h"
#include "agent/settings/agent_provider_tool.h"
#include "agent/settings/agent_reasoning_effort.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>

// Tool approvals are decided per tool kind by the session; every record holds fullAccess.
enum class AgentPermissionMode { fullAccess };

// The model connection of an agent session. The API key is held in memory only: the
// JSON form never carries it.
struct AgentSettings {
    using Json = nlohmann::ordered_json;

    static constexpr int kDefaultContextWindowTokens = 128000;
    static constexpr int kMinContextWindowTokens = 4096;
    static constexpr int kMaxContextWindowTokens = 1000000;

    // The account service's AI gateway (a build setting).
    static QString defaultEndpoint();

    QString endpoint = defaultEndpoint();
    QString model = QStringLiteral("vx-7.1-flint");
    QStringList modelOptions; // always empty in records the system builds
    QString apiKey;
    AgentApiProtocol protocol = AgentApiProtocol::openAiChat;
    QList<AgentProviderTool> providerTools; // a set, in insertion order
    QStringList fileSearchVectorStoreIds;
    int contextWindowTokens = kDefaultContextWindowTokens;
    AgentPermissionMode permissionMode = AgentPermissionMode::fullAccess;
    AgentReasoningEffort reasoningEffort = AgentReasoningEffort::medium;

    struct Changes {
        std::optional<QString> apiKey;
        std::optional<QString> endpoint;
        std::optional<QString> model;
        std::optional<QStringList> modelOptions;
        std::optional<AgentPermissionMode> permissionMode;
        std::optional<QList<AgentProviderTool>> providerTools;
        std::optional<AgentReasoningEffort> reasoningEffort;
    };
    // Protocol, vector stores and window are always kept; the permission stays fullAccess.
    AgentSettings copyWith(const Changes &changes) const;

    // Never writes the key, whatever includeApiKey says.
    Json toJson(bool includeApiKey = false) const;
    // Never fails: anything unusable falls back to its default.
    static AgentSettings fromJson(const Json &value);

    bool configured() const;
    // The gateway aliases, then the trimmed model when it is another one.
    QStringList availableModels() const;

    bool operator==(const AgentSettings &) const = default;
};
