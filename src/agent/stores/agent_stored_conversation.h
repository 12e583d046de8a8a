#pragma once

#include "agent/timeline/agent_chat_message.h"
#include "agent/records/agent_date_time.h"
#include "agent/records/agent_model_message.h"
#include "agent/timeline/agent_todo_item.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// One stored conversation: its timeline, model history and to-dos, title, times and
// working folder.
struct AgentStoredConversation {
    using Json = nlohmann::ordered_json;

    static constexpr int kMaxTodos = 50;

    QString id; // non-empty
    QString title;
    AgentDateTime createdAt; // local time
    AgentDateTime updatedAt; // local time
    QList<AgentChatMessage> messages;
    QList<AgentModelMessage> history;
    QList<AgentTodoItem> todos;
    QString workingDirectory;
    bool titleCustomized = false; // the title is settled and no longer replaced automatically

    // A copy with a settled title.
    AgentStoredConversation copyWith(const QString &newTitle) const;

    // Times are written in UTC ("Z").
    Json toJson() const;
    // Needs a non-empty id; missing times come from the messages, a blank title from
    // the title rule.
    static std::optional<AgentStoredConversation> fromJson(const Json &value);

    bool operator==(const AgentStoredConversation &) const = default;
};

// The list readers of stored conversations: a value that is not an array gives an
// empty list, rejected entries are skipped.
QList<AgentChatMessage> agentChatMessagesFromJson(const nlohmann::ordered_json &value);
QList<AgentModelMessage> agentModelMessagesFromJson(const nlohmann::ordered_json &value);
QList<AgentTodoItem> agentTodoItemsFromJson(const nlohmann::ordered_json &value);
