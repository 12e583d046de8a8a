#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

enum class AgentAttachmentKind { image, text };

// A file the user attached to a message, or an image a provider tool generated.
// Images carry their bytes in standard Base64 (kept as ASCII bytes: images make up
// most of a stored conversation, and text would double them), text attachments their
// extracted text.
struct AgentAttachment {
    using Json = nlohmann::ordered_json;

    static constexpr qint64 kMaxSize = 20971520;
    static constexpr int kMaxPerMessage = 8;

    QString id;
    QString name;
    QString mimeType;
    qint64 size = 0;
    AgentAttachmentKind kind = AgentAttachmentKind::text;
    QByteArray base64Data;
    QString text;

    // Stands for a file on the device rather than its content (only from stored files).
    bool isRemoteFile() const;

    // Stored form: base64Data and text only when non-empty.
    Json toJson() const;
    // Context form: never the image data.
    Json toContextJson() const;
    static std::optional<AgentAttachment> fromJson(const Json &value);

    bool operator==(const AgentAttachment &) const = default;
};

// The attachment list of a stored message: the first 8 entries, rejected ones skipped.
QList<AgentAttachment> agentAttachmentsFromJson(const nlohmann::ordered_json &value);
nlohmann::ordered_json agentAttachmentsToJson(const QList<AgentAttachment> &attachments);
