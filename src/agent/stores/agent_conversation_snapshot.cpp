#include "agent/stores/agent_conversation_snapshot.h"

#include "agent/records/agent_json.h"

using Json = AgentConversationSnapshot::Json;

Json AgentConversationSnapshot::toJson() const
{
    Json json = Json::object();
    if (conversations.isEmpty()) {
        // A snapshot without conversations can only be written in the legacy form.
        AgentStoredConversation legacy;
        legacy.messages = messages;
        legacy.history = history;
        legacy.todos = todos;
        // Encoding through AgentStoredConversation gives these lists the same form as inside a
        // stored conversation.
        const Json lists = legacy.toJson();
        json["messages"] = lists["messages"];
        json["history"] = lists["history"];
        json["todos"] = lists["todos"];
        return json;
    }
    json["schemaVersion"] = kSchemaVersion;
    json["activeConversationId"] = AgentJson::toStd(activeConversationId);
    Json list = Json::array();
    for (const AgentStoredConversation &conversation : conversations)
        list.push_back(conversation.toJson());
    json["conversations"] = std::move(list);
    return json;
}

std::optional<AgentConversationSnapshot> AgentConversationSnapshot::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    AgentConversationSnapshot snapshot;
    const Json *conversations = AgentJson::member(value, "conversations");
    if (conversations && conversations->is_array()) {
        // Entries that cannot be read are dropped one by one. If none is left the result is none,
        // without trying the legacy lists.
        for (const Json &entry : *conversations)
            if (auto conversation = AgentStoredConversation::fromJson(entry))
                snapshot.conversations.append(std::move(*conversation));
        if (snapshot.conversations.isEmpty())
            return std::nullopt;
        const QString wanted = AgentJson::text(value, "activeConversationId");
        // The first conversation stands in when the stored id is absent or matches none. The id
        // set below comes from the conversation chosen, so it agrees with the copied lists.
        const AgentStoredConversation *active = &snapshot.conversations.front();
        for (const AgentStoredConversation &conversation : std::as_const(snapshot.conversations))
            if (conversation.id == wanted) {
                active = &conversation;
                break;
            }
        snapshot.messages = active->messages;
        snapshot.history = active->history;
        snapshot.todos = active->todos;
        snapshot.activeConversationId = active->id;
        return snapshot;
    }
    snapshot.messages = agentChatMessagesFromJson(AgentJson::at(value, "messages"));
    snapshot.history = agentModelMessagesFromJson(AgentJson::at(value, "history"));
    // Cut here because this path does not go through AgentStoredConversation::fromJson().
    snapshot.todos = agentTodoItemsFromJson(AgentJson::at(value, "todos")).mid(0, AgentStoredConversation::kMaxTodos);
    if (snapshot.messages.isEmpty() && snapshot.history.isEmpty() && snapshot.todos.isEmpty())
        return std::nullopt;
    return snapshot;
}
