/*
 * Translates a conversation into a Responses API request and the answer, whole or streamed, back
 * into one AgentModelTurn. complete() builds the body and gives the exchange two readers: a
 * StreamAssembler for events and turnFromDecoded for a decoded object. The assembler gathers
 * deltas and items under keys, and runs turnFromDecoded itself on the response inside the
 * completed event. finish() then lays that result over the gathered pieces, so text and calls that
 * arrived only in the stream survive. Both readers build hosted tool events through
 * providerToolFromItem, which keeps their naming, status and cutting the same.
 */
#include "agent/model_client/agent_responses_protocol.h"

#include "agent/artifacts/agent_provider_image_artifact.h"
#include "agent/model_client/agent_model_decoding.h"
#include "agent/model_client/agent_model_endpoint.h"
#include "agent/model_client/agent_model_exception.h"
#include "agent/model_client/agent_model_messages.h"
#include "agent/model_client/agent_streamed_model_exchange.h"
#include "agent/records/agent_json.h"

#include <algorithm>

namespace AgentResponsesProtocol {

namespace {

using AgentJson::toStd;

// Caps how many images of one assistant message are carried to the next user message: of five, the
// first two go on.
constexpr qsizetype kMaxPendingImages = 2;

Json typed(const char *type)
{
    Json object = Json::object();
    object["type"] = type;
    return object;
}

// The image travels inside the request as a data URL, such as "data:image/png;base64,...";
// base64Data is appended as it stands, so it must already be encoded.
Json imagePart(const AgentAttachment &image)
{
    Json part = typed("input_image");
    std::string url = "data:" + toStd(image.mimeType) + ";base64,";
    url.append(image.base64Data.constData(), std::size_t(image.base64Data.size()));
    part["image_url"] = std::move(url);
    return part;
}

// The first of the members that is present, or null.
const Json &firstPresent(const Json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (const Json *value = AgentJson::member(object, key))
            return *value;
    }
    // Static because the function returns a reference, and a caller keeps its address after the
    // call.
    static const Json absent;
    return absent;
}

// Null becomes empty text and a string keeps its bare text without JSON quotes; anything else is
// shown as its JSON dump.
QString outputText(const Json &source)
{
    if (source.is_null())
        return {};
    if (source.is_string())
        return AgentJson::fromStd(source.get_ref<const std::string &>());
    return AgentJson::fromStd(AgentJson::dump(source));
}

} // namespace

// Takes the call by value, so the coroutine frame owns it for as long as the exchange is awaited.
QCoro::Task<AgentModelTurn> complete(AgentModelCall call)
{
    const QUrl url = AgentModelEndpoint::normalized(call.settings.endpoint, QStringLiteral("/responses"));
    const AgentModelHeaders requestHeaders = call.openAiHeaders();
    Json body = requestBody(call.messages, call.settings, call.tools);
    AgentStreamedModelExchange::AssemblerFactory assembler = [](auto onContent, auto onReasoning) {
        return std::make_unique<StreamAssembler>(std::move(onContent), std::move(onReasoning));
    };
    QCoro::Task<AgentModelTurn> exchange = AgentStreamedModelExchange::complete(
        call, url, requestHeaders, std::move(body), std::move(assembler), &turnFromDecoded);
    co_return co_await std::move(exchange);
}

Json requestBody(const QList<AgentModelMessage> &messages, const AgentSettings &settings,
                 const QList<AgentToolDefinition> &tools)
{
    const bool webSearch = settings.providerTools.contains(AgentProviderTool::webSearch);
    // File search without a vector store id is treated as switched off: neither the tool nor its
    // "include" entry below is sent.
    const bool fileSearch = settings.providerTools.contains(AgentProviderTool::fileSearch)
                         && !settings.fileSearchVectorStoreIds.isEmpty();

    Json toolList = Json::array();
    for (const AgentToolDefinition &tool : tools) {
        Json definition = typed("function");
        definition["name"] = toStd(tool.name);
        definition["description"] = toStd(tool.description);
        definition["parameters"] = tool.parameters;
        toolList.push_back(std::move(definition));
    }
    if (webSearch)
        toolList.push_back(typed("web_search"));
    if (fileSearch) {
        Json search = typed("file_search");
        Json ids = Json::array();
        for (const QString &id : settings.fileSearchVectorStoreIds)
            ids.push_back(toStd(id));
        search["vector_store_ids"] = std::move(ids);
        toolList.push_back(std::move(search));
    }
    // The setting alone is not enough here; the endpoint must support the hosted interpreter too.
    if (settings.providerTools.contains(AgentProviderTool::codeInterpreter)
        && AgentModelEndpoint::supportsHostedCodeInterpreter(settings.endpoint)) {
        Json interpreter = typed("code_interpreter");
        interpreter["container"] = typed("auto");
        toolList.push_back(std::move(interpreter));
    }
    if (settings.providerTools.contains(AgentProviderTool::imageGeneration))
        toolList.push_back(typed("image_generation"));

    Json body = Json::object();
    body["model"] = toStd(settings.model.trimmed());
    body["input"] = inputItems(messages);
    if (const auto effort = effectiveAgentReasoningEffort(settings.model, settings.reasoningEffort)) {
        // Low and medium effort leave the summary length to the service; any other effort asks for
        // a detailed one. When no effort applies to the model, "reasoning" is left out altogether.
        const bool detailed = *effort != AgentReasoningEffort::low && *effort != AgentReasoningEffort::medium;
        Json reasoning = Json::object();
        reasoning["effort"] = toStd(agentReasoningEffortJsonName(*effort));
        reasoning["summary"] = detailed ? "detailed" : "auto";
        body["reasoning"] = std::move(reasoning);
    }
    if (!toolList.empty())
        body["tools"] = std::move(toolList);
    // The sources and results of hosted searches come back only when asked for, so each enabled
    // search adds its own entry.
    if (webSearch || fileSearch) {
        Json include = Json::array();
        if (webSearch)
            include.push_back("web_search_call.action.sources");
        if (fileSearch)
            include.push_back("file_search_call.results");
        body["include"] = std::move(include);
    }
    return body;
}

// One message may become several items, in conversation order: an assistant message with text and
// two tool calls gives a message item followed by two function_call items, and a tool message
// gives one function_call_output.
Json inputItems(const QList<AgentModelMessage> &messages)
{
    Json items = Json::array();
    QList<AgentAttachment> pendingImages;
    for (const AgentModelMessage &message : messages) {
        if (message.role == u"tool") {
            Json output = typed("function_call_output");
            // Ties the result to the function_call item that carries the same call_id; a message
            // without an id sends an empty string.
            output["call_id"] = toStd(message.toolCallId.value_or(QString()));
            output["output"] = toStd(message.content);
            items.push_back(std::move(output));
            continue;
        }
        const QString text = message.modelContent();
        QList<AgentAttachment> images;
        // A user message carries the images waiting from an earlier assistant message, placed
        // before its own. An assistant message's images are not put in its own item; they wait in
        // pendingImages.
        if (message.role == u"user")
            images = pendingImages + message.imageAttachments();
        else if (message.role != u"assistant")
            images = message.imageAttachments();
        // Blank text without images makes no message item, yet the tool calls of such a message
        // are still added below.
        if (!text.trimmed().isEmpty() || !images.isEmpty()) {
            Json item = Json::object();
            item["role"] = toStd(message.role);
            if (images.isEmpty()) {
                item["content"] = toStd(text);
            } else {
                Json parts = Json::array();
                if (!text.trimmed().isEmpty()) {
                    Json part = typed("input_text");
                    part["text"] = toStd(text);
                    parts.push_back(std::move(part));
                }
                for (const AgentAttachment &image : images)
                    parts.push_back(imagePart(image));
                item["content"] = std::move(parts);
            }
            items.push_back(std::move(item));
        }
        // A user message uses up the waiting images. Tool messages never get here, and an
        // assistant message without images leaves the waiting ones alone, while one with images
        // replaces them. So three assistant images, some tool results and then a user message with
        // one image give that user item 2 + 1 = 3 images.
        if (message.role == u"user") {
            pendingImages.clear();
        } else if (message.role == u"assistant") {
            const QList<AgentAttachment> own = message.imageAttachments();
            if (!own.isEmpty())
                pendingImages = own.first(std::min(kMaxPendingImages, own.size()));
        }
        for (const AgentToolCall &call : message.toolCalls) {
            Json item = typed("function_call");
            item["call_id"] = toStd(call.id);
            item["name"] = toStd(call.name);
            // The protocol carries arguments as JSON text inside a string, not as a nested object.
            item["arguments"] = AgentJson::dump(call.arguments);
            items.push_back(std::move(item));
        }
    }
    return items;
}

// Reads a complete response object, whether it came as a plain answer or inside the completed
// event. Items of types not handled below add nothing to the turn.
AgentModelTurn turnFromDecoded(const Json &object)
{
    AgentModelTurn turn;
    const auto visit = [&turn](std::size_t i, const Json &element, const QString &type) {
        if (isProviderToolType(type)) {
            turn.providerToolEvents.append(providerToolFromItem(element, qsizetype(i)));
        } else if (type == u"function_call") {
            const QString name = AgentJson::trimmedText(element, "name");
            // A call without a name cannot be matched to a tool, so this return skips that one
            // item and the walk goes on.
            if (name.isEmpty())
                return;
            AgentToolCall call;
            // call_id comes first because it is the id a later function_call_output must cite; the
            // item's own id is second choice, and one made from the position is the last.
            call.id = AgentJson::textForm(element, "call_id")
                          .value_or(AgentJson::textForm(element, "id").value_or(AgentModelDecoding::madeUpToolCallId(qint64(i))));
            call.name = name;
            call.arguments = AgentModelDecoding::decodeArguments(AgentJson::at(element, "arguments"));
            turn.toolCalls.append(std::move(call));
        } else if (type == u"reasoning" || type == u"message") {
            const bool reasoning = type == u"reasoning";
            QString &target = reasoning ? turn.reasoning : turn.content;
            const auto part = [&target, reasoning](std::size_t, const Json &piece, const QString &partType) {
                // Parts of other types are skipped, and "summary_text" counts only inside a
                // reasoning item.
                if (!(partType == u"text" || partType == u"output_text" || (reasoning && partType == u"summary_text")))
                    return;
                const QString text = AgentJson::text(piece, "text");
                // Each reasoning summary part starts a paragraph of its own, as in the stream.
                if (reasoning && !text.isEmpty() && !target.isEmpty())
                    target += QStringLiteral("\n\n");
                target += text;
            };
            AgentModelDecoding::forEachTypedObject(AgentJson::at(element, reasoning ? "summary" : "content"), part);
        }
    };
    AgentModelDecoding::forEachTypedObject(AgentJson::at(object, "output"), visit);
    // The top-level text is only a fallback: adding it to text already taken from the message
    // items would show the answer twice.
    if (turn.content.isEmpty())
        turn.content = AgentJson::text(object, "output_text");
    turn.finishReason = AgentJson::textForm(object, "status");
    return AgentModelDecoding::rejectEmptyTurn(std::move(turn));
}

// Decides for both plain and streamed answers which items become hosted tool events. A type added
// here also needs a name in providerToolName, or it appears as "ProviderTool".
bool isProviderToolType(const QString &type)
{
    return type == u"web_search_call" || type == u"file_search_call" || type == u"code_interpreter_call"
        || type == u"computer_call" || type == u"image_generation_call";
}

QString providerToolName(const QString &type)
{
    if (type == u"web_search_call")
        return QStringLiteral("WebSearch");
    if (type == u"file_search_call")
        return QStringLiteral("FileSearch");
    if (type == u"code_interpreter_call")
        return QStringLiteral("CodeInterpreter");
    if (type == u"computer_call")
        return QStringLiteral("Computer");
    if (type == u"image_generation_call")
        return QStringLiteral("ImageGeneration");
    return QStringLiteral("ProviderTool");
}

AgentProviderToolEvent providerToolFromItem(const Json &item, qsizetype position)
{
    AgentProviderToolEvent event;
    const QString status = AgentJson::text(item, "status").toLower();
    // Matches loosely on lower-case text: "failed" contains "fail" and "in_progress" contains
    // "progress". Any other status counts as completed.
    if (status.contains(u"fail") || status == u"error")
        event.status = AgentToolStatus::failed;
    else if (status.contains(u"progress") || status == u"running")
        event.status = AgentToolStatus::running;
    else
        event.status = AgentToolStatus::completed;

    const Json &argumentSource = firstPresent(item, {"action", "input", "arguments"});
    const Json *outputSource = &firstPresent(item, {"output", "result", "content"});
    // An item without output shows its arguments instead, so a web search that carries only an
    // "action" still has something to display.
    if (outputSource->is_null())
        outputSource = &argumentSource;
    event.arguments = AgentModelDecoding::decodeArguments(argumentSource);
    QString output = outputText(*outputSource);
    if (output.size() > kMaxProviderOutputChars) {
        // Generated images are far longer than the cut: find them while the output is whole.
        event.imagesBeforeCut = agentProviderImageArtifacts(event.arguments, output);
        // The notice comes on top of the limit: an output of 50000 characters becomes its first
        // 20000 plus the notice.
        output.truncate(kMaxProviderOutputChars);
        output += QStringLiteral("\n\n[结果过长，已截断。]");
    }
    event.output = std::move(output);
    // The position keeps events without ids apart: the one at position 3 becomes
    // "provider-tool-3".
    event.id = AgentJson::textForm(item, "id").value_or(
        AgentJson::textForm(item, "call_id").value_or(QStringLiteral("provider-tool-") + QString::number(position)));
    event.name = providerToolName(AgentJson::textForm(item, "type").value_or(QStringLiteral("provider_tool")));
    event.providerContext = providerContextFromItem(item);
    return event;
}

// Keeps the few fields that refer back to a generated image. Other tool types, and image items
// without a usable id, give an empty object.
Json providerContextFromItem(const Json &item)
{
    if (!AgentJson::trimmedText(item, "type").startsWith(u"image_generation"))
        return Json::object();
    // call_id is consulted only when "id" is absent; an "id" that is present but blank ends in the
    // empty object below.
    const QString id = (AgentJson::member(item, "id") ? AgentJson::text(item, "id") : AgentJson::text(item, "call_id")).trimmed();
    if (id.isEmpty())
        return Json::object();
    Json context = typed("image_generation_call");
    context["id"] = toStd(id);
    const QString format = AgentJson::trimmedText(item, "output_format");
    if (!format.isEmpty())
        context["output_format"] = toStd(format);
    return context;
}

StreamAssembler::StreamAssembler(std::function<void(const QString &)> onContent,
                                 std::function<void(const QString &)> onReasoning)
    : AgentStreamAssembler(std::move(onContent), std::move(onReasoning))
{
}

// Takes one decoded event at a time and adds it to the state that finish() reads. Event types not
// named here are ignored.
void StreamAssembler::handle(const Json &event)
{
    const QString type = AgentJson::text(event, "type");
    if (type == u"response.output_text.delta") {
        appendContent(AgentJson::at(event, "delta"));
    } else if (type == u"response.reasoning_summary_text.delta") {
        // A new summary part (another item or summary_index) starts a paragraph of its own,
        // so the first line of one part never runs into the next.
        const QString part = AgentJson::textForm(event, "item_id").value_or(QString()) + u':'
            + AgentJson::textForm(event, "summary_index").value_or(QString());
        const QString delta = AgentJson::text(event, "delta");
        // An empty delta does not count as the start of a part, so the break waits for real text.
        // Going from "rs_1:0" to "rs_1:1" adds one blank line, and the very first part gets none.
        if (part != summaryPart_ && !delta.isEmpty()) {
            if (!reasoning_.isEmpty())
                appendReasoning(QStringLiteral("\n\n"));
            summaryPart_ = part;
        }
        appendReasoning(AgentJson::at(event, "delta"));
    } else if (type == u"response.output_item.added" || type == u"response.output_item.done") {
        // Both events take the same path: the first usually brings the id and name, the second the
        // finished item, which overwrites what is already stored.
        const Json &item = AgentJson::at(event, "item");
        if (item.is_object())
            handleItem(event, item);
    } else if (type == u"response.function_call_arguments.delta") {
        // callFor creates the call when it is new, so a fragment that arrives ahead of its item is
        // kept.
        callFor(event, nullptr).arguments += AgentJson::text(event, "delta");
    } else if (type == u"response.function_call_arguments.done") {
        StreamToolCall &call = callFor(event, nullptr);
        const QString arguments = AgentJson::text(event, "arguments");
        // The full text replaces the joined fragments instead of being appended to them; an empty
        // one leaves them in place.
        if (!arguments.isEmpty())
            call.arguments = arguments;
    } else if (type == u"response.completed") {
        status_ = QStringLiteral("completed");
        const Json &response = AgentJson::at(event, "response");
        // Held apart from the streamed pieces until finish() combines the two.
        if (response.is_object())
            completed_ = turnFromDecoded(response);
    } else if (type == u"response.incomplete") {
        // Only the status is taken here, so finish() builds the turn from the streamed pieces
        // alone.
        status_ = QStringLiteral("incomplete");
    } else if (type == u"response.failed" || type == u"error") {
        AgentModelDecoding::throwEventError(event);
    }
}

void StreamAssembler::handleItem(const Json &event, const Json &item)
{
    const QString type = AgentJson::text(item, "type");
    if (isProviderToolType(type)) {
        QString key = AgentJson::textForm(item, "id").value_or(AgentJson::textForm(item, "call_id").value_or(QString()));
        // With neither id, the number of keys so far gives the item an entry of its own.
        if (!AgentJson::member(item, "id") && !AgentJson::member(item, "call_id"))
            key = QStringLiteral("provider:") + QString::number(providerKeys_.size());
        // The hash has no order, so the list remembers when each key was first seen, while the
        // insert below lets a later version of the item replace the earlier one.
        if (!providerItems_.contains(key))
            providerKeys_.append(key);
        providerItems_.insert(key, item);
        return;
    }
    if (type != u"function_call")
        return;
    StreamToolCall &call = callFor(event, &item);
    if (const auto callId = AgentJson::textForm(item, "call_id"))
        call.callId = *callId;
    else if (const auto id = AgentJson::textForm(item, "id"))
        call.callId = *id;
    if (const auto name = AgentJson::textForm(item, "name"))
        call.name = *name;
    // Items are often announced with empty arguments, which must not wipe out fragments already
    // gathered.
    const QString arguments = AgentJson::text(item, "arguments");
    if (!arguments.isEmpty())
        call.arguments = arguments;
}

// Finds the call an event belongs to, or creates it. The reference points into calls_ and may
// dangle after the next insertion, so use it before calling this again.
StreamAssembler::StreamToolCall &StreamAssembler::callFor(const Json &event, const Json *item)
{
    static const Json none;
    const Json &source = item ? *item : none;
    std::optional<qint64> outputIndex = AgentJson::integer(event, "output_index");
    if (!outputIndex)
        outputIndex = AgentJson::integer(event, "index");
    if (!outputIndex)
        outputIndex = AgentJson::integer(source, "output_index");

    const auto firstText = [](const Json &a, const char *aKey, const Json &b, const char *bKey) {
        if (const auto value = AgentJson::textForm(a, aKey))
            return value->trimmed();
        return AgentJson::textForm(b, bKey).value_or(QString()).trimmed();
    };
    // Item events carry the id inside the item and argument events carry it as item_id, so both
    // lead to the same key.
    QString key = firstText(event, "item_id", source, "id");
    const QString callId = firstText(source, "call_id", event, "call_id");
    if (key.isEmpty()) {
        if (!callId.isEmpty())
            key = callId;
        else if (!outputIndex)
            key = QStringLiteral("call:") + QString::number(calls_.size());
        else
            key = keyByOutputIndex_.value(*outputIndex, QStringLiteral("index:") + QString::number(*outputIndex));
    }
    if (outputIndex)
        keyByOutputIndex_.insert(*outputIndex, key);
    auto found = calls_.find(key);
    if (found == calls_.end()) {
        found = calls_.insert(key, StreamToolCall{createdCalls_++, {}, {}, {}});
        // Must go together with the insert above, since finish() reaches the calls only through
        // this list, in order of creation.
        callKeys_.append(key);
    }
    return *found;
}

AgentModelTurn StreamAssembler::finish()
{
    AgentModelTurn streamed;
    streamed.content = content_;
    streamed.reasoning = reasoning_;
    qint64 position = 0;
    for (const QString &key : std::as_const(callKeys_)) {
        const StreamToolCall &call = calls_[key];
        // Counts nameless calls too, so a made-up id reflects the order of arrival: if the first
        // call is dropped, the second still uses 1.
        const qint64 i = position++;
        if (call.name.trimmed().isEmpty())
            continue;
        AgentToolCall toolCall;
        toolCall.id = call.callId.trimmed().isEmpty() ? AgentModelDecoding::madeUpToolCallId(i) : call.callId;
        toolCall.name = call.name;
        // Fragments are not valid JSON on their own, so decoding waits until here. The text is
        // wrapped as a JSON string, the form arguments have in a whole response.
        toolCall.arguments = AgentModelDecoding::decodeArguments(Json(toStd(call.arguments)));
        streamed.toolCalls.append(std::move(toolCall));
    }
    for (qsizetype i = 0; i < providerKeys_.size(); ++i)
        streamed.providerToolEvents.append(providerToolFromItem(providerItems_[providerKeys_[i]], i));

    AgentModelTurn turn = streamed;
    turn.finishReason = status_;
    // Each non-empty field of the completed response replaces its streamed counterpart whole;
    // lists are not merged, which would double the calls. If the stream gave "Hi" and the
    // completed response holds just one tool call, the turn has both.
    if (completed_) {
        if (!completed_->content.isEmpty())
            turn.content = completed_->content;
        if (!completed_->reasoning.isEmpty())
            turn.reasoning = completed_->reasoning;
        if (!completed_->toolCalls.isEmpty())
            turn.toolCalls = completed_->toolCalls;
        if (!completed_->providerToolEvents.isEmpty())
            turn.providerToolEvents = completed_->providerToolEvents;
        if (completed_->finishReason)
            turn.finishReason = completed_->finishReason;
    }
    // Checked after the two sources are combined, so content from either one counts.
    return AgentModelDecoding::rejectEmptyTurn(std::move(turn));
}

} // namespace AgentResponsesProtocol
