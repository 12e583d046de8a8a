/*
 * Converts a history message between its record and three JSON forms: stored, chat request and
 * context. The stored and chat forms share one helper for the tool fields, while the context form
 * writes its own with camelCase keys. The reader accepts both key styles and both tool call
 * shapes. Provider context passes through the sanitizer on reading and again on writing, so items
 * put into the field directly are filtered too.
 */
#include "agent/records/agent_model_message.h"

#include "agent/records/agent_json.h"
#include "agent/records/agent_provider_context.h"

using AgentJson::toStd;
using Json = AgentModelMessage::Json;

namespace {

Json arrayOf(const QList<Json> &items)
{
    Json array = Json::array();
    for (const Json &item : items)
        array.push_back(item);
    return array;
}

// Uses the snake_case keys and nested function objects of the chat protocol. The optional fields
// are written whenever they are set, even to an empty string, so unset and empty stay distinct
// after a round trip.
void writeToolFields(const AgentModelMessage &message, Json &json)
{
    if (!message.toolCalls.isEmpty()) {
        Json calls = Json::array();
        for (const AgentToolCall &call : message.toolCalls)
            calls.push_back(call.toChatJson());
        json["tool_calls"] = std::move(calls);
    }
    if (message.toolCallId)
        json["tool_call_id"] = toStd(*message.toolCallId);
    if (message.name)
        json["name"] = toStd(*message.name);
}

} // namespace

QList<AgentAttachment> AgentModelMessage::imageAttachments() const
{
    QList<AgentAttachment> images;
    for (const AgentAttachment &attachment : attachments)
        if (attachment.kind == AgentAttachmentKind::image)
            images.append(attachment);
    return images;
}

// Blocks follow in attachment order, set off by a blank line unless there is no text before them.
// Name and MIME type are written as JSON string literals, so quotes or line feeds in them are
// escaped; the attachment's text goes in unchanged.
QString AgentModelMessage::modelContent() const
{
    QString text = content;
    for (const AgentAttachment &attachment : attachments) {
        if (attachment.kind != AgentAttachmentKind::text)
            continue;
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += QStringLiteral("<attached_file name=") + AgentJson::quoted(attachment.name) + QStringLiteral(" mime_type=")
              + AgentJson::quoted(attachment.mimeType) + QStringLiteral(">\n") + attachment.text
              + QStringLiteral("\n</attached_file>");
    }
    return text;
}

QList<Json> AgentModelMessage::sanitizedProviderContext() const { return sanitizeAgentProviderContextList(providerContext); }

// Stores the plain content, not modelContent(): text attachments are kept in their own list, and
// writing the merged text would repeat them after the next load.
Json AgentModelMessage::toJson() const
{
    Json json = Json::object();
    json["role"] = toStd(role);
    json["content"] = toStd(content);
    writeToolFields(*this, json);
    if (!attachments.isEmpty())
        json["attachments"] = agentAttachmentsToJson(attachments);
    const QList<Json> context = sanitizedProviderContext();
    if (!context.isEmpty())
        json["providerContext"] = arrayOf(context);
    return json;
}

std::optional<AgentModelMessage> AgentModelMessage::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    AgentModelMessage message;
    message.role = AgentJson::trimmedText(value, "role");
    if (message.role.isEmpty())
        return std::nullopt;

    // toJson writes tool_calls and toContextJson writes toolCalls, so both are looked up,
    // camelCase first. A null toolCalls counts as missing and falls through to the other key; one
    // that is present but not an array yields no calls.
    const Json *calls = AgentJson::member(value, "toolCalls");
    if (!calls)
        calls = AgentJson::member(value, "tool_calls");
    if (calls && calls->is_array()) {
        for (const Json &entry : *calls) {
            // A nested function object marks the chat shape, where arguments are usually encoded
            // as a string; otherwise the entry is read as the flat shape.
            const Json *function = AgentJson::member(entry, "function");
            std::optional<AgentToolCall> call = function && function->is_object()
                                                    ? std::optional<AgentToolCall>(AgentToolCall::fromChatJson(entry))
                                                    : AgentToolCall::fromJson(entry);
            // fromChatJson returns a call even when its id or name is missing, so the check is
            // needed here. One bad call is dropped without rejecting the message.
            if (call && !call->id.isEmpty() && !call->name.isEmpty())
                message.toolCalls.append(std::move(*call));
        }
    }

    message.content = AgentJson::text(value, "content");
    message.toolCallId = AgentJson::member(value, "toolCallId") ? AgentJson::textForm(value, "toolCallId")
                                                                  : AgentJson::textForm(value, "tool_call_id");
    message.name = AgentJson::textForm(value, "name");
    // at() gives null for a missing list, which both list readers turn into an empty list.
    message.attachments = agentAttachmentsFromJson(AgentJson::at(value, "attachments"));
    message.providerContext = sanitizeAgentProviderContextList(AgentJson::at(value, "providerContext"));
    return message;
}

// Content is a plain string unless there are images, which need an array of typed parts. Text
// attachments are already merged into the text by modelContent(), so images are the only
// attachments handled separately.
Json AgentModelMessage::toOpenAiChatJson() const
{
    Json json = Json::object();
    json["role"] = toStd(role);
    const QString text = modelContent();
    const QList<AgentAttachment> images = imageAttachments();
    if (images.isEmpty()) {
        json["content"] = toStd(text);
    } else {
        Json parts = Json::array();
        // A message of images alone gets no text part, rather than a blank one.
        if (!text.trimmed().isEmpty())
            parts.push_back(Json{{"type", "text"}, {"text", toStd(text)}});
        for (const AgentAttachment &image : images) {
            // Forms a data URL such as "data:image/png;base64," followed by the stored Base64,
            // appended as bytes since it is already encoded.
            std::string url = "data:" + toStd(image.mimeType) + ";base64,";
            url.append(image.base64Data.constData(), std::size_t(image.base64Data.size()));
            parts.push_back(Json{{"type", "image_url"}, {"image_url", Json{{"url", std::move(url)}}}});
        }
        json["content"] = std::move(parts);
    }
    writeToolFields(*this, json);
    return json;
}

// Keeps tool arguments as JSON objects through AgentToolCall::toJson, unlike the other two forms,
// which encode them as strings. Text attachments appear in the attachment list with their text,
// not as blocks inside the content.
Json AgentModelMessage::toContextJson() const
{
    Json json = Json::object();
    json["role"] = toStd(role);
    json["content"] = toStd(content);
    if (!toolCalls.isEmpty()) {
        Json calls = Json::array();
        for (const AgentToolCall &call : toolCalls)
            calls.push_back(call.toJson());
        json["toolCalls"] = std::move(calls);
    }
    if (toolCallId)
        json["toolCallId"] = toStd(*toolCallId);
    if (name)
        json["name"] = toStd(*name);
    if (!attachments.isEmpty()) {
        Json list = Json::array();
        for (const AgentAttachment &attachment : attachments)
            list.push_back(attachment.toContextJson());
        json["attachments"] = std::move(list);
    }
    const QList<Json> context = sanitizedProviderContext();
    if (!context.isEmpty())
        json["providerContext"] = arrayOf(context);
    return json;
}
