/*
 * Turns the image-generation events of a turn into Base64 image attachments, in event order, until
 * the limit is reached.
 */
#include "agent/artifacts/agent_generated_image_attachments.h"

#include "agent/artifacts/agent_image_bytes.h"
#include "agent/artifacts/agent_provider_image_artifact.h"

namespace {
constexpr qsizetype kMaxGeneratedImages = 2;
}

QList<AgentAttachment> agentGeneratedImageAttachments(const QList<AgentProviderToolEvent> &events)
{
    QList<AgentAttachment> attachments;
    QStringList usedSources;
    for (const AgentProviderToolEvent &event : events) {
        if (event.name.toLower() != u"imagegeneration")
            continue;
        // Images already held by the event are preferred; the arguments and output are searched
        // only when that list is empty.
        const QList<AgentProviderImageArtifact> images = event.imagesBeforeCut.isEmpty()
                                                           ? agentProviderImageArtifacts(event.arguments, event.output)
                                                           : event.imagesBeforeCut;
        for (const AgentProviderImageArtifact &image : images) {
            // An image known only by its web address has no bytes. It is skipped before its source
            // is recorded, so it takes up no place.
            if (!image.bytes || image.bytes->isEmpty() || usedSources.contains(image.source))
                continue;
            usedSources.append(image.source);
            // n counts the attachments accepted from all events so far. The first PNG of an event
            // with id "a" becomes "generated-a-0", named "generated-image-1.png".
            const qsizetype n = attachments.size();
            AgentAttachment attachment;
            attachment.id = QStringLiteral("generated-") + event.id + u'-' + QString::number(n);
            const QString mimeType = image.mimeType.isEmpty() ? QStringLiteral("image/png") : image.mimeType;
            attachment.name = QStringLiteral("generated-image-") + QString::number(n + 1) + u'.'
                            + AgentImageBytes::extensionForMimeType(image.mimeType);
            attachment.mimeType = mimeType;
            attachment.size = image.bytes->size();
            attachment.kind = AgentAttachmentKind::image;
            attachment.base64Data = image.bytes->toBase64();
            attachments.append(std::move(attachment));
            if (attachments.size() >= kMaxGeneratedImages)
                return attachments;
        }
    }
    return attachments;
}
