#pragma once

#include "agent/stores/agent_stored_conversation.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// One session's part of the conversation file: every stored conversation of its key
// and which one is active, with the active one's lists at hand.
struct AgentConversationSnapshot {
    using Json = nlohmann::ordered_json;

    static constexpr int kSchemaVersion = 2;

    QList<AgentChatMessage> messages;
    QList<AgentModelMessage> history;
    QList<AgentTodoItem> todos;
    QString activeConversationId; // empty when read from the legacy form
    QList<AgentStoredConversation> conversations; // empty when read from the legacy form

    // The current form; the legacy single-conversation form for a snapshot without
    // conversations.
    Json toJson() const;
    // The shape decides the form, not "schemaVersion". None when nothing usable is in it.
    static std::optional<AgentConversationSnapshot> fromJson(const Json &value);

    bool operator==(const AgentConversationSnapshot &) const = default;
};
