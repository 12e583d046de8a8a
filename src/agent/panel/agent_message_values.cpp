/*
 * Rebuilds a chat message from a map of plain values, field by field. A missing key reads as an
 * invalid variant, which gives an empty string, zero or false instead of an error.
 */
#include "agent/panel/agent_message_values.h"

#include <QJsonDocument>

AgentChatMessage agentChatMessageFromValue(const QVariantMap &value)
{
    AgentChatMessage message;
    message.id = value.value(QStringLiteral("id")).toString();
    message.role = agentMessageRoleFromName(value.value(QStringLiteral("role")).toString());
    message.content = value.value(QStringLiteral("content")).toString();
    const QString name = value.value(QStringLiteral("toolName")).toString();
    // Set only when there is a name, so an absent tool name keeps the field's initial value.
    if (!name.isEmpty())
        message.toolName = name;
    message.toolStatus = agentToolStatusFromName(value.value(QStringLiteral("toolStatus")).toString());
    const QByteArray arguments = value.value(QStringLiteral("toolArguments")).toString().toUtf8();
    // With exceptions turned off, bad JSON gives a discarded value instead of throwing. Empty text
    // is bad JSON too, so a message without arguments ends up with an empty object.
    message.toolArguments = AgentChatMessage::Json::parse(arguments.constData(), nullptr, false);
    if (message.toolArguments.is_discarded())
        message.toolArguments = AgentChatMessage::Json::object();
    const QString callId = value.value(QStringLiteral("toolCallId")).toString();
    if (!callId.isEmpty())
        message.toolCallId = callId;
    // The map holds milliseconds and the message wants microseconds: 1500.7 is cut to 1500 and
    // becomes 1500000.
    message.createdAt = AgentDateTime::fromMicrosecondsSinceEpoch(qint64(value.value(QStringLiteral("createdAt")).toDouble()) * 1000);
    message.isError = value.value(QStringLiteral("isError")).toBool();
    message.planMode = value.value(QStringLiteral("planMode")).toBool();
    message.queuedMidRun = value.value(QStringLiteral("queuedMidRun")).toBool();
    // Attachments given whole (as the stored form writes them); a list of their names
    // (what agentChatMessageValue gives) carries none.
    const QVariant attachments = value.value(QStringLiteral("attachments"));
    if (attachments.canConvert<QVariantList>()) {
        const QByteArray json = QJsonDocument::fromVariant(attachments.toList()).toJson(QJsonDocument::Compact);
        message.attachments = agentAttachmentsFromJson(AgentChatMessage::Json::parse(json.constData(), nullptr, false));
    }
    return message;
}
