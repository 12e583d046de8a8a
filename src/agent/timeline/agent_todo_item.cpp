/*
 * Writes a to-do with one fixed name per status and reads a wider set of spellings that includes
 * those names, so a written status reads back unchanged.
 */
#include "agent/timeline/agent_todo_item.h"

#include "agent/records/agent_json.h"

using Json = AgentTodoItem::Json;

Json AgentTodoItem::toJson() const
{
    Json json = Json::object();
    json["content"] = AgentJson::toStd(content);
    // There is no default case, so a compiler can warn when a new status has no name here.
    switch (status) {
    case AgentTodoStatus::pending:
        json["status"] = "pending";
        break;
    case AgentTodoStatus::inProgress:
        json["status"] = "in_progress";
        break;
    case AgentTodoStatus::completed:
        json["status"] = "completed";
        break;
    }
    return json;
}

std::optional<AgentTodoItem> AgentTodoItem::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    AgentTodoItem item;
    item.content = AgentJson::trimmedText(value, "content");
    if (item.content.isEmpty())
        return std::nullopt;
    // Trimmed and lower-cased before comparing, so " Done " counts as completed. Text that matches
    // nothing leaves the struct's default in place.
    const QString status = AgentJson::trimmedText(value, "status").toLower();
    if (status == u"completed" || status == u"complete" || status == u"done")
        item.status = AgentTodoStatus::completed;
    else if (status == u"in_progress" || status == u"in-progress" || status == u"active")
        item.status = AgentTodoStatus::inProgress;
    return item;
}
