/*
 * Turns attachments into the maps the chip view reads, with a per-id cache in front of the costly
 * picture decoding. valuesOf() fills the cache as it meets pictures, and keepOnly() trims it, so a
 * caller runs both with the same list to keep the cache no larger than what is shown.
 */
#include "agent/panel/agent_attachment_chip_values.h"

#include "agent/panel/agent_composer_rules.h"

#include <QSet>
#include <QVariantMap>

QString AgentAttachmentChipValues::thumbnailOf(const AgentAttachment &attachment)
{
    const auto known = thumbnails_.constFind(attachment.id);
    // A stored empty string counts as a hit too, so a picture that failed to decode is not decoded
    // again.
    if (known != thumbnails_.cend())
        return *known;
    // Anything that does not decode shows the file icon.
    const QString thumbnail = decodeAgentAttachmentImage(attachment.base64Data)
        ? QStringLiteral("data:") + attachment.mimeType + QStringLiteral(";base64,") + QString::fromLatin1(attachment.base64Data)
        : QString();
    thumbnails_.insert(attachment.id, thumbnail);
    return thumbnail;
}

QVariantList AgentAttachmentChipValues::valuesOf(const QList<AgentAttachment> &attachments)
{
    QVariantList list;
    for (const AgentAttachment &attachment : attachments) {
        const bool image = attachment.kind == AgentAttachmentKind::image;
        list.append(QVariantMap{
            {QStringLiteral("id"), attachment.id},
            {QStringLiteral("name"), attachment.name},
            {QStringLiteral("sizeText"), formatAgentAttachmentSize(attachment.size)},
            {QStringLiteral("isImage"), image},
            {QStringLiteral("isRemoteFile"), attachment.isRemoteFile()},
            {QStringLiteral("thumbnail"), image ? thumbnailOf(attachment) : QString()},
        });
    }
    return list;
}

void AgentAttachmentChipValues::keepOnly(const QList<AgentAttachment> &attachments)
{
    // Ids go into a set first, so each cached entry needs one lookup instead of a walk over the
    // list.
    QSet<QString> ids;
    for (const AgentAttachment &attachment : attachments)
        ids.insert(attachment.id);
    for (auto it = thumbnails_.begin(); it != thumbnails_.end();) {
        if (ids.contains(it.key()))
            ++it;
        else
            it = thumbnails_.erase(it);
    }
}
