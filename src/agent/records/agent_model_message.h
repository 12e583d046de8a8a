#pragma once

#include "agent/records/agent_attachment.h"
#include "agent/records/agent_tool_call.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// One message of the model history, in the order it is sent to the model.
struct AgentModelMessage {
    using Json = nlohmann::ordered_json;

    QString role; // "system", "user", "assistant" or "tool"
    QString content;
    QList<AgentToolCall> toolCalls;
    std::optional<QString> toolCallId; // tool messages: the call answered
    std::optional<QString> name;       // tool messages: the tool name
    QList<AgentAttachment> attachments;
    QList<Json> providerContext;

    QList<AgentAttachment> imageAttachments() const;
    // content followed by every text attachment as an <attached_file> block.
    QString modelContent() const;
    QList<Json> sanitizedProviderContext() const;

    // Stored form.
    Json toJson() const;
    static std::optional<AgentModelMessage> fromJson(const Json &value);
    // Chat Completions request form (no attachments' metadata, no provider context).
    Json toOpenAiChatJson() const;
    // Compact form fed to context compaction: raw content, no image data.
    Json toContextJson() const;

    bool operator==(const AgentModelMessage &) const = default;
};
