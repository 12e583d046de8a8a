#pragma once

#include "agent/records/agent_attachment.h"
#include "agent/records/agent_date_time.h"
#include "agent/records/agent_tool_status.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <nlohmann/json.hpp>

#include <optional>

// Stored by name; readers try the names in this order and fall back to system.
enum class AgentMessageRole { user, assistant, reasoning, tool, system };

QString agentMessageRoleName(AgentMessageRole role);
// The exact name; anything else (a capitalised name included) reads as system.
AgentMessageRole agentMessageRoleFromName(const QString &name);

// One timeline entry the user sees: prompts, answers, reasoning, tool steps and notices.
struct AgentChatMessage {
    using Json = nlohmann::ordered_json;

    QString id;
    AgentMessageRole role = AgentMessageRole::system;
    QString content;
    AgentDateTime createdAt;
    std::optional<QString> toolName;
    std::optional<AgentToolStatus> toolStatus;
    Json toolArguments = Json::object();
    std::optional<QString> toolCallId;
    QList<AgentAttachment> attachments;
    bool isError = false;
    bool planMode = false;
    bool queuedMidRun = false;

    struct Changes {
        std::optional<QString> content;
        std::optional<bool> isError;
        std::optional<AgentToolStatus> toolStatus;
    };
    AgentChatMessage copyWith(const Changes &changes) const;

    Json toJson() const;
    // Rejected without an id or a parsable time.
    static std::optional<AgentChatMessage> fromJson(const Json &value);

    bool operator==(const AgentChatMessage &) const = default;
};

// The message as a plain QML value: id, role and tool status by name, content, tool name,
// arguments as JSON text, call id, creation time in milliseconds since the epoch, flags
// and attachment names.
QVariantMap agentChatMessageValue(const AgentChatMessage &message);
