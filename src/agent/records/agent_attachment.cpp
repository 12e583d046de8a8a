/*
 * Converts attachments to and from JSON, with two written forms: one carries the Base64 data, the
 * other leaves it out. Both begin with the same head fields, so their common keys cannot drift
 * apart. Reading is stricter than writing: an entry that lacks a required field is rejected, and
 * the list reader skips it and goes on with the next.
 */
#include "agent/records/agent_attachment.h"

#include "agent/records/agent_json.h"

#include <algorithm>

namespace {

using AgentJson::toStd;

// These names are the stored form of the kind; fromJson compares against the same two strings, so
// they must change together.
QString kindName(AgentAttachmentKind kind) { return kind == AgentAttachmentKind::image ? QStringLiteral("image") : QStringLiteral("text"); }

void writeHead(const AgentAttachment &attachment, AgentJson::Json &json)
{
    json["id"] = toStd(attachment.id);
    json["name"] = toStd(attachment.name);
    json["mimeType"] = toStd(attachment.mimeType);
    json["size"] = attachment.size;
    json["kind"] = toStd(kindName(attachment.kind));
}

} // namespace

bool AgentAttachment::isRemoteFile() const { return mimeType == u"application/x-orvexdeck-remote-file"; }

AgentAttachment::Json AgentAttachment::toJson() const
{
    Json json = Json::object();
    writeHead(*this, json);
    if (!base64Data.isEmpty())
        json["base64Data"] = base64Data.toStdString();
    if (!text.isEmpty())
        json["text"] = toStd(text);
    return json;
}

AgentAttachment::Json AgentAttachment::toContextJson() const
{
    Json json = Json::object();
    writeHead(*this, json);
    if (!text.isEmpty())
        json["text"] = toStd(text);
    return json;
}

std::optional<AgentAttachment> AgentAttachment::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    AgentAttachment attachment;
    attachment.id = AgentJson::trimmedText(value, "id");
    attachment.name = AgentJson::trimmedText(value, "name");
    attachment.mimeType = AgentJson::trimmedText(value, "mimeType");
    // A missing or unreadable size becomes 0 and others are forced into range: -5 gives 0,
    // 30000000 gives 20971520.
    attachment.size = std::clamp<qint64>(AgentJson::integer(value, "size").value_or(0), 0, kMaxSize);
    const QString kind = AgentJson::text(value, "kind");
    if (kind == u"image")
        attachment.kind = AgentAttachmentKind::image;
    else if (kind == u"text")
        attachment.kind = AgentAttachmentKind::text;
    else
        return std::nullopt;
    if (attachment.id.isEmpty() || attachment.name.isEmpty() || attachment.mimeType.isEmpty())
        return std::nullopt;
    // A string's bytes are taken over directly, without a detour through UTF-16; a value of
    // another type is stored as its text form.
    const AgentJson::Json *data = AgentJson::member(value, "base64Data");
    if (data && data->is_string())
        attachment.base64Data = QByteArray::fromStdString(data->get_ref<const std::string &>());
    else if (data)
        attachment.base64Data = AgentJson::textForm(*data).value_or(QString()).toUtf8();
    attachment.text = AgentJson::text(value, "text");
    // An image is useless without its bytes, so the context form of an image cannot be read back
    // here; a text attachment may be empty.
    if (attachment.kind == AgentAttachmentKind::image && attachment.base64Data.isEmpty())
        return std::nullopt;
    return attachment;
}

QList<AgentAttachment> agentAttachmentsFromJson(const nlohmann::ordered_json &value)
{
    QList<AgentAttachment> attachments;
    if (!value.is_array())
        return attachments;
    // The cap counts entries before they are checked: of ten entries with two bad ones among the
    // first eight, six are kept.
    const std::size_t count = std::min<std::size_t>(value.size(), AgentAttachment::kMaxPerMessage);
    for (std::size_t i = 0; i < count; ++i)
        if (auto attachment = AgentAttachment::fromJson(value[i]))
            attachments.append(std::move(*attachment));
    return attachments;
}

nlohmann::ordered_json agentAttachmentsToJson(const QList<AgentAttachment> &attachments)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const AgentAttachment &attachment : attachments)
        array.push_back(attachment.toJson());
    return array;
}
