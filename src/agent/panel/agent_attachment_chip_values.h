#pragma once

#include "agent/records/agent_attachment.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

// What an attachment chip shows, as view values: id, name, sizeText, isImage,
// isRemoteFile and thumbnail (a data address for a picture whose data decodes, else
// ""). A picture's Base64 runs to megabytes, so its thumbnail is checked and built once
// per attachment id and kept until keepOnly() lets it go.
class AgentAttachmentChipValues {
public:
    QVariantList valuesOf(const QList<AgentAttachment> &attachments);
    // Forgets the thumbnails of every attachment not in the list.
    void keepOnly(const QList<AgentAttachment> &attachments);

private:
    QString thumbnailOf(const AgentAttachment &attachment);

    QHash<QString, QString> thumbnails_; // by attachment id
};
