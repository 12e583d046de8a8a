/*
 * Converts a timeline message to stored JSON and back, and to a flat map for QML. One role table
 * serves both directions, so the names written are the names read. Storage leaves out unset
 * optionals, empty attachments and two of the flags when false, whereas the QML map carries the
 * same keys for each message, with empty text standing for none. Reading checks the id and time
 * first and fills the other fields only for an accepted entry.
 */
#include "agent/timeline/agent_chat_message.h"

#include "agent/records/agent_enum_names.h"
#include "agent/records/agent_json.h"

using AgentJson::toStd;
using Json = AgentChatMessage::Json;

namespace {
// A new role needs a row here and a larger array size, since both the name and the role lookup use
// this table.
constexpr std::array<AgentEnumName<AgentMessageRole>, 5> kRoles{{
    {AgentMessageRole::user, u"user"},
    {AgentMessageRole::assistant, u"assistant"},
    {AgentMessageRole::reasoning, u"reasoning"},
    {AgentMessageRole::tool, u"tool"},
    {AgentMessageRole::system, u"system"},
}};
} // namespace

QString agentMessageRoleName(AgentMessageRole role) { return QString::fromUtf16(agentEnumEntry(kRoles, role).name); }

AgentMessageRole agentMessageRoleFromName(const QString &name)
{
    return agentEnumFromName(kRoles, name).value_or(AgentMessageRole::system);
}

// An unset change keeps the old value, so a tool status can be replaced here but not cleared.
// Content set to an empty string does replace the old text.
AgentChatMessage AgentChatMessage::copyWith(const Changes &changes) const
{
    AgentChatMessage copy = *this;
    if (changes.content)
        copy.content = *changes.content;
    if (changes.isError)
        copy.isError = *changes.isError;
    if (changes.toolStatus)
        copy.toolStatus = *changes.toolStatus;
    return copy;
}

Json AgentChatMessage::toJson() const
{
    Json json = Json::object();
    json["id"] = toStd(id);
    json["role"] = toStd(agentMessageRoleName(role));
    json["content"] = toStd(content);
    // Written as held, without the conversion to UTC that AgentStoredConversation applies to its
    // own times.
    json["createdAt"] = toStd(createdAt.toIso8601());
    if (toolName)
        json["toolName"] = toStd(*toolName);
    if (toolStatus)
        json["toolStatus"] = toStd(agentToolStatusName(*toolStatus));
    // Anything but an object, null included, is stored as {}, so this member is an object in every
    // record.
    json["toolArguments"] = toolArguments.is_object() ? toolArguments : Json::object();
    if (toolCallId)
        json["toolCallId"] = toStd(*toolCallId);
    if (!attachments.isEmpty())
        json["attachments"] = agentAttachmentsToJson(attachments);
    json["isError"] = isError;
    if (planMode)
        json["planMode"] = true;
    if (queuedMidRun)
        json["queuedMidRun"] = true;
    return json;
}

std::optional<AgentChatMessage> AgentChatMessage::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    AgentChatMessage message;
    message.id = AgentJson::text(value, "id");
    if (message.id.isEmpty())
        return std::nullopt;
    // AgentStoredConversation::fromJson borrows message times when its own are missing, so an
    // accepted message has to carry a real one.
    const std::optional<AgentDateTime> createdAt = AgentDateTime::parseIso8601(AgentJson::text(value, "createdAt"));
    if (!createdAt)
        return std::nullopt;
    message.createdAt = *createdAt;
    message.role = agentMessageRoleFromName(AgentJson::text(value, "role"));
    message.toolStatus = agentToolStatusFromName(AgentJson::text(value, "toolStatus"));
    message.toolArguments = AgentJson::objectOr(value, "toolArguments");
    message.content = AgentJson::text(value, "content");
    message.toolName = AgentJson::textForm(value, "toolName");
    message.toolCallId = AgentJson::textForm(value, "toolCallId");
    message.attachments = agentAttachmentsFromJson(AgentJson::at(value, "attachments"));
    message.isError = AgentJson::isTrue(value, "isError");
    message.planMode = AgentJson::isTrue(value, "planMode");
    message.queuedMidRun = AgentJson::isTrue(value, "queuedMidRun");
    return message;
}

QVariantMap agentChatMessageValue(const AgentChatMessage &message)
{
    QVariantMap value;
    value.insert(QStringLiteral("id"), message.id);
    value.insert(QStringLiteral("role"), agentMessageRoleName(message.role));
    value.insert(QStringLiteral("content"), message.content);
    // QML gets a string either way, but can no longer tell an absent name from an empty one.
    value.insert(QStringLiteral("toolName"), message.toolName.value_or(QString()));
    value.insert(QStringLiteral("toolStatus"), message.toolStatus ? agentToolStatusName(*message.toolStatus) : QString());
    // The arguments travel as compact JSON text, so QML has to parse them to reach a single one.
    value.insert(QStringLiteral("toolArguments"), QString::fromStdString(message.toolArguments.dump()));
    value.insert(QStringLiteral("toolCallId"), message.toolCallId.value_or(QString()));
    // The division drops the part below a millisecond before the conversion: 1500999 microseconds
    // become 1500.
    value.insert(QStringLiteral("createdAt"), double(message.createdAt.microsecondsSinceEpoch() / 1000));
    value.insert(QStringLiteral("isError"), message.isError);
    value.insert(QStringLiteral("planMode"), message.planMode);
    value.insert(QStringLiteral("queuedMidRun"), message.queuedMidRun);
    // Only the names are passed on; a view that needs more of an attachment must go back to the
    // message.
    QStringList attachments;
    for (const AgentAttachment &attachment : message.attachments)
        attachments << attachment.name;
    value.insert(QStringLiteral("attachments"), attachments);
    return value;
}
