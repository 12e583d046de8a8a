/*
 * Turns a conversation into ordered JSON and back, strict about identity and lenient about the
 * rest. Reading rejects a non-object or a blank id, while other fields fall back to a default or a
 * derived value. The order in fromJson matters: the messages are read first because the times and
 * the title fall back on them. The list readers share one template and the list writing another,
 * so each record type decides for itself which entries are valid.
 */
#include "agent/stores/agent_stored_conversation.h"

#include "agent/stores/agent_conversation_text.h"
#include "agent/records/agent_json.h"

using AgentJson::toStd;
using Json = AgentStoredConversation::Json;

namespace {

template<typename Record>
QList<Record> listFromJson(const Json &value)
{
    QList<Record> records;
    if (!value.is_array())
        return records;
    // The array size is an upper bound: 5 entries of which 2 are rejected give 3 records.
    records.reserve(qsizetype(value.size()));
    for (const Json &entry : value)
        if (auto record = Record::fromJson(entry))
            records.append(std::move(*record));
    return records;
}

template<typename Record>
Json listToJson(const QList<Record> &records)
{
    Json array = Json::array();
    for (const Record &record : records)
        array.push_back(record.toJson());
    return array;
}

// Gives none for text that does not parse, so the caller picks the fallback. A parsed time is
// converted to local, the form the struct's time fields hold.
std::optional<AgentDateTime> storedTime(const Json &object, const char *key)
{
    const std::optional<AgentDateTime> parsed = AgentDateTime::parseIso8601(AgentJson::text(object, key));
    return parsed ? std::optional<AgentDateTime>(parsed->toLocal()) : std::nullopt;
}

} // namespace

QList<AgentChatMessage> agentChatMessagesFromJson(const Json &value) { return listFromJson<AgentChatMessage>(value); }
QList<AgentModelMessage> agentModelMessagesFromJson(const Json &value) { return listFromJson<AgentModelMessage>(value); }
QList<AgentTodoItem> agentTodoItemsFromJson(const Json &value) { return listFromJson<AgentTodoItem>(value); }

AgentStoredConversation AgentStoredConversation::copyWith(const QString &newTitle) const
{
    AgentStoredConversation copy = *this;
    // The title counts as settled even when it equals the old one. updatedAt is carried over
    // unchanged, so a caller that treats a rename as an update must set it.
    copy.title = newTitle;
    copy.titleCustomized = true;
    return copy;
}

Json AgentStoredConversation::toJson() const
{
    Json json = Json::object();
    json["id"] = toStd(id);
    json["title"] = toStd(title);
    json["createdAt"] = toStd(createdAt.toUtc().toIso8601());
    json["updatedAt"] = toStd(updatedAt.toUtc().toIso8601());
    json["messages"] = listToJson(messages);
    json["history"] = listToJson(history);
    json["todos"] = listToJson(todos);
    if (!workingDirectory.isEmpty())
        json["workingDirectory"] = toStd(workingDirectory);
    if (titleCustomized)
        json["titleCustomized"] = true;
    return json;
}

std::optional<AgentStoredConversation> AgentStoredConversation::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    AgentStoredConversation conversation;
    conversation.id = AgentJson::trimmedText(value, "id");
    if (conversation.id.isEmpty())
        return std::nullopt;
    conversation.messages = agentChatMessagesFromJson(AgentJson::at(value, "messages"));
    conversation.history = agentModelMessagesFromJson(AgentJson::at(value, "history"));
    // The cut comes after invalid entries are skipped, so 60 entries with 15 rejected keep all 45.
    conversation.todos = agentTodoItemsFromJson(AgentJson::at(value, "todos")).mid(0, kMaxTodos);

    const std::optional<AgentDateTime> created = storedTime(value, "createdAt");
    if (created)
        conversation.createdAt = *created;
    else
        conversation.createdAt = conversation.messages.isEmpty() ? AgentDateTime::now() : conversation.messages.front().createdAt;
    // Uses the last message where createdAt uses the first. Without messages it reuses createdAt,
    // so the two times are equal instead of coming from two clock readings.
    const std::optional<AgentDateTime> updated = storedTime(value, "updatedAt");
    if (updated)
        conversation.updatedAt = *updated;
    else
        conversation.updatedAt = conversation.messages.isEmpty() ? conversation.createdAt : conversation.messages.back().createdAt;

    conversation.title = AgentJson::trimmedText(value, "title");
    // A title derived here is not marked as settled; titleCustomized comes from the stored flag
    // alone.
    if (conversation.title.isEmpty())
        conversation.title = AgentConversationText::title(conversation.messages);
    conversation.workingDirectory = AgentJson::trimmedText(value, "workingDirectory");
    conversation.titleCustomized = AgentJson::isTrue(value, "titleCustomized");
    return conversation;
}
