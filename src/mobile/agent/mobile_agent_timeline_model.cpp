/*
 * Turns chat messages into rows ready for display and serves them to a QML list through named
 * roles. setMessages() converts the whole list and passes it to moveRows() with the message id as
 * each row's identity, and data() then reads the finished rows. Converting a message also
 * registers its pictures with the thumbnail provider, so a picture's address can be loaded by the
 * time its row is shown.
 */
#include "mobile/agent/mobile_agent_timeline_model.h"

#include "mobile/agent/mobile_agent_texts.h"
#include "mobile/agent/mobile_agent_thumbnails.h"

#include <QVariantMap>

MobileAgentMessageRow mobileAgentMessageRow(const AgentChatMessage &message)
{
    MobileAgentMessageRow row;
    row.id = message.id;
    row.role = agentMessageRoleName(message.role);
    row.title = MobileAgentTexts::messageTitle(message);
    // Text of nothing but whitespace becomes empty; other text keeps its leading and trailing
    // spaces.
    row.content = message.content.trimmed().isEmpty() ? QString() : message.content;
    row.isError = message.isError;
    for (qsizetype i = 0; i < message.attachments.size(); ++i) {
        const AgentAttachment &attachment = message.attachments[i];
        const bool image = attachment.kind == AgentAttachmentKind::image;
        // The key is the message id and the attachment's position, such as "m1/0", so converting
        // the same message again replaces its entry and yields the same address. Other
        // attachments, and images without data, get an empty address.
        const QString picture = image && !attachment.base64Data.isEmpty()
                                    ? MobileAgentThumbnails::registerPicture(message.id + u'/' + QString::number(i),
                                                                             attachment.base64Data)
                                    : QString();
        row.attachments.append(QVariantMap{{QStringLiteral("name"), attachment.name},
                                           {QStringLiteral("image"), image},
                                           {QStringLiteral("picture"), picture}});
    }
    return row;
}

void MobileAgentTimelineModel::setMessages(const QList<AgentChatMessage> &messages)
{
    QList<MobileAgentMessageRow> next;
    next.reserve(messages.size());
    for (const AgentChatMessage &message : messages)
        next.append(mobileAgentMessageRow(message));
    moveRows(rows_, std::move(next), [](const MobileAgentMessageRow &row) { return row.id; });
}

int MobileAgentTimelineModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which is itself a row, has no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant MobileAgentTimelineModel::data(const QModelIndex &index, int role) const
{
    // isValid() already rules out negative rows, so only the upper bound is left to check.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const MobileAgentMessageRow &row = rows_[index.row()];
    switch (role) {
    case IdRole: return row.id;
    case MessageRoleRole: return row.role;
    case TitleRole: return row.title;
    case ContentRole: return row.content;
    case IsErrorRole: return row.isError;
    case AttachmentsRole: return row.attachments;
    default: return {};
    }
}

QHash<int, QByteArray> MobileAgentTimelineModel::roleNames() const
{
    // Delegates read the rows by these names, so a renamed one must be changed in the QML too.
    return {{IdRole, "messageId"}, {MessageRoleRole, "messageRole"}, {TitleRole, "title"},
            {ContentRole, "content"}, {IsErrorRole, "isError"}, {AttachmentsRole, "attachments"}};
}
