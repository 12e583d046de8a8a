/*
 * Carries one model call over the Anthropic Messages protocol. complete builds the headers and the
 * JSON body, for which convertHistory turns the messages into the block form of the API, and hands
 * both to the shared exchange. The answer becomes a turn in one of two ways: turnFromDecoded reads
 * a whole JSON object, while StreamAssembler gathers events through handle and builds the turn in
 * finish. Both keep signed or redacted thinking as provider context, which convertHistory can put
 * into a later request.
 */
#include "agent/model_client/agent_anthropic_messages_protocol.h"

#include "agent/model_client/agent_model_decoding.h"
#include "agent/model_client/agent_model_endpoint.h"
#include "agent/model_client/agent_model_exception.h"
#include "agent/model_client/agent_model_messages.h"
#include "agent/model_client/agent_streamed_model_exchange.h"
#include "agent/records/agent_json.h"

namespace AgentAnthropicMessagesProtocol {

namespace {

using AgentJson::toStd;

// Added to the thinking budget to form max_tokens, which has to exceed the budget because thinking
// counts against it; this is the room left for the answer.
constexpr int kTokensBeyondBudget = 4096;
constexpr int kTokensWithoutThinking = 8192;

// Thinking blocks worth sending back: signed thinking, or redacted thinking with its data.
bool isReplayableThinking(const Json &item)
{
    const QString type = AgentJson::text(item, "type");
    if (type == u"thinking")
        return !AgentJson::text(item, "signature").isEmpty();
    return type == u"redacted_thinking" && !AgentJson::text(item, "data").isEmpty();
}

Json thinkingContext(const QString &thinking, const QString &signature)
{
    Json item = Json::object();
    item["type"] = "thinking";
    item["thinking"] = toStd(thinking);
    item["signature"] = toStd(signature);
    return item;
}

Json redactedContext(const Json &data)
{
    Json item = Json::object();
    item["type"] = "redacted_thinking";
    item["data"] = data;
    return item;
}

} // namespace

// No value means a request without thinking: requestBody then sends a temperature and a fixed
// token limit.
std::optional<int> thinkingBudget(const QString &model, AgentReasoningEffort chosen)
{
    const std::optional<AgentReasoningEffort> effort = effectiveAgentReasoningEffort(model, chosen);
    if (!effort)
        return std::nullopt;
    switch (*effort) {
    case AgentReasoningEffort::low:
        return 4096;
    case AgentReasoningEffort::medium:
        return 8192;
    case AgentReasoningEffort::high:
        return 16384;
    case AgentReasoningEffort::xHigh:
        return 32768;
    case AgentReasoningEffort::max:
        return 49152;
    case AgentReasoningEffort::ultra:
        return 63488;
    }
    return std::nullopt;
}

QCoro::Task<AgentModelTurn> complete(AgentModelCall call)
{
    const QUrl url = AgentModelEndpoint::normalized(call.settings.endpoint, QStringLiteral("/messages"));
    const AgentModelHeaders requestHeaders = headers(call.settings);
    Json body = requestBody(call.messages, call.settings, call.tools);
    AgentStreamedModelExchange::AssemblerFactory assembler = [](auto onContent, auto onReasoning) {
        return std::make_unique<StreamAssembler>(std::move(onContent), std::move(onReasoning));
    };
    QCoro::Task<AgentModelTurn> exchange = AgentStreamedModelExchange::complete(
        call, url, requestHeaders, std::move(body), std::move(assembler), &turnFromDecoded);
    co_return co_await std::move(exchange);
}

AgentModelHeaders headers(const AgentSettings &settings)
{
    AgentModelHeaders list{{"content-type", "application/json; charset=utf-8"},
                           {"accept", "application/json"},
                           {"anthropic-version", "2023-06-01"}};
    // A key of blanks alone counts as none, and the header is then left out rather than sent
    // empty.
    const QString key = settings.apiKey.trimmed();
    if (!key.isEmpty())
        list.append({"x-api-key", key.toUtf8()});
    return list;
}

Json requestBody(const QList<AgentModelMessage> &messages, const AgentSettings &settings,
                 const QList<AgentToolDefinition> &tools)
{
    const std::optional<int> budget = thinkingBudget(settings.model, settings.reasoningEffort);
    // The same budget decides here whether old thinking blocks go back and below whether thinking
    // is enabled, so history and body can't disagree.
    const Input input = convertHistory(messages, budget.has_value());
    Json body = Json::object();
    body["model"] = toStd(settings.model.trimmed());
    // With a budget of 8192 this is 8192 + 4096 = 12288 tokens.
    body["max_tokens"] = budget ? *budget + kTokensBeyondBudget : kTokensWithoutThinking;
    if (budget) {
        Json thinking = Json::object();
        thinking["type"] = "enabled";
        thinking["budget_tokens"] = *budget;
        body["thinking"] = std::move(thinking);
    } else {
        // Sent only without thinking, as the API doesn't accept a changed temperature together
        // with it.
        body["temperature"] = 0.2;
    }
    if (!input.system.isEmpty())
        body["system"] = toStd(input.system);
    body["messages"] = input.messages;
    if (!tools.isEmpty()) {
        Json definitions = Json::array();
        for (const AgentToolDefinition &tool : tools) {
            Json definition = Json::object();
            definition["name"] = toStd(tool.name);
            definition["description"] = toStd(tool.description);
            definition["input_schema"] = tool.parameters;
            definitions.push_back(std::move(definition));
        }
        body["tools"] = std::move(definitions);
    }
    return body;
}

// Works in two passes: the first finds the last assistant message, the second emits messages in
// order. System texts are taken out and joined, tool results become user messages, and the others
// get their parts in the order thinking, text, images, tool calls.
Input convertHistory(const QList<AgentModelMessage> &messages, bool thinking)
{
    Input input;
    QStringList systemParts;
    qsizetype lastAssistant = -1;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages[i].role == u"assistant")
            lastAssistant = i;
    }
    // True while the last emitted message is a user message of tool results. Further results are
    // then added to it, since the API expects the results of one assistant turn together in the
    // next message: three tool messages in a row give one user message with three blocks.
    bool lastHoldsToolResults = false;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const AgentModelMessage &message = messages[i];
        if (message.role == u"system") {
            if (!message.content.trimmed().isEmpty())
                systemParts.append(message.content);
            // The flag is left alone here, so a system message between two tool results doesn't
            // split them.
            continue;
        }
        if (message.role == u"tool") {
            Json block = Json::object();
            block["type"] = "tool_result";
            block["tool_use_id"] = toStd(message.toolCallId.value_or(QString()));
            block["content"] = toStd(message.content);
            if (lastHoldsToolResults) {
                input.messages.back()["content"].push_back(std::move(block));
            } else {
                Json result = Json::object();
                result["role"] = "user";
                result["content"] = Json::array({std::move(block)});
                input.messages.push_back(std::move(result));
                lastHoldsToolResults = true;
            }
            continue;
        }

        Json parts = Json::array();
        // Has to run before text and tool calls are added, because the API wants thinking blocks
        // first. Earlier assistant messages, and a last one without tool calls, go back without
        // theirs.
        if (message.role == u"assistant" && thinking && i == lastAssistant && !message.toolCalls.isEmpty()) {
            for (const Json &item : message.providerContext) {
                if (isReplayableThinking(item))
                    parts.push_back(item);
            }
        }
        const QString text = message.modelContent();
        if (!text.trimmed().isEmpty()) {
            Json part = Json::object();
            part["type"] = "text";
            part["text"] = toStd(text);
            parts.push_back(std::move(part));
        }
        if (message.role == u"user") {
            for (const AgentAttachment &image : message.imageAttachments()) {
                Json source = Json::object();
                source["type"] = "base64";
                source["media_type"] = toStd(image.mimeType);
                source["data"] = std::string(image.base64Data.constData(), std::size_t(image.base64Data.size()));
                Json part = Json::object();
                part["type"] = "image";
                part["source"] = std::move(source);
                parts.push_back(std::move(part));
            }
        }
        if (message.role == u"assistant") {
            for (const AgentToolCall &call : message.toolCalls) {
                Json part = Json::object();
                part["type"] = "tool_use";
                part["id"] = toStd(call.id);
                part["name"] = toStd(call.name);
                part["input"] = call.arguments;
                parts.push_back(std::move(part));
            }
        }
        // Nothing to send, for instance an assistant message with blank text and no tool calls;
        // skipping it also leaves lastHoldsToolResults as it was.
        if (parts.empty())
            continue;
        Json converted = Json::object();
        converted["role"] = toStd(message.role);
        converted["content"] = std::move(parts);
        input.messages.push_back(std::move(converted));
        lastHoldsToolResults = false;
    }
    input.system = systemParts.join(QStringLiteral("\n\n"));
    return input;
}

AgentModelTurn turnFromDecoded(const Json &object)
{
    AgentModelTurn turn;
    // Text and thinking are run together without a separator, while tool calls and provider
    // context are lists in the order of the visits.
    const auto visit = [&turn](std::size_t i, const Json &element, const QString &type) {
        if (type == u"text") {
            turn.content += AgentJson::text(element, "text");
        } else if (type == u"thinking") {
            turn.reasoning += AgentJson::text(element, "thinking");
            const QString signature = AgentJson::text(element, "signature");
            // Unsigned thinking still shows in turn.reasoning but isn't kept for sending back.
            if (!signature.isEmpty())
                turn.providerContext.append(thinkingContext(AgentJson::text(element, "thinking"), signature));
        } else if (type == u"redacted_thinking") {
            if (const Json *data = AgentJson::member(element, "data"))
                turn.providerContext.append(redactedContext(*data));
        } else if (type == u"tool_use") {
            const QString name = AgentJson::trimmedText(element, "name");
            // Returns from the lambda, so a nameless call is dropped without ending
            // turnFromDecoded.
            if (name.isEmpty())
                return;
            AgentToolCall call;
            // The tool result later has to name this id, so a missing one is made up from the
            // block's position i.
            call.id = AgentJson::textForm(element, "id").value_or(AgentModelDecoding::madeUpToolCallId(qint64(i)));
            call.name = name;
            call.arguments = AgentModelDecoding::decodeArguments(AgentJson::at(element, "input"));
            turn.toolCalls.append(std::move(call));
        }
    };
    AgentModelDecoding::forEachTypedObject(AgentJson::at(object, "content"), visit);
    turn.finishReason = AgentJson::textForm(object, "stop_reason");
    return AgentModelDecoding::rejectEmptyTurn(std::move(turn));
}

StreamAssembler::StreamAssembler(std::function<void(const QString &)> onContent,
                                 std::function<void(const QString &)> onReasoning)
    : AgentStreamAssembler(std::move(onContent), std::move(onReasoning))
{
}

// Creates an empty block for an index whose start event wasn't seen, so that a delta has somewhere
// to go.
StreamAssembler::Block &StreamAssembler::blockAt(qint64 index)
{
    auto found = blocks_.find(index);
    if (found == blocks_.end())
        found = blocks_.insert(index, Block{index, {}, {}, {}, {}, {}, {}, std::nullopt});
    return *found;
}

// Builds up state by block index: a start event lays down a block, deltas extend it, and message
// events carry the stop reason. Other event types are ignored. Text and reasoning are passed on as
// they arrive, while tool calls wait for finish.
void StreamAssembler::handle(const Json &event)
{
    const QString type = AgentJson::text(event, "type");
    if (type == u"message_start") {
        const Json &message = AgentJson::at(event, "message");
        if (message.is_object())
            stopReason_ = AgentJson::textForm(message, "stop_reason");
    } else if (type == u"content_block_start") {
        // Without an index the block goes behind the known ones: with blocks 0 and 1 present it
        // becomes 2.
        const qint64 index = AgentJson::integer(event, "index").value_or(blocks_.size());
        const Json &start = AgentJson::at(event, "content_block");
        if (!start.is_object())
            return;
        Block block{index, AgentJson::text(start, "type"), AgentJson::text(start, "id"), AgentJson::text(start, "name"),
                    {}, {}, {}, std::nullopt};
        if (block.type == u"text") {
            appendContent(AgentJson::at(start, "text"));
        } else if (block.type == u"thinking") {
            block.thinking = AgentJson::text(start, "thinking");
            block.signature = AgentJson::text(start, "signature");
            appendReasoning(block.thinking);
        } else if (block.type == u"tool_use") {
            const Json &input = AgentJson::at(start, "input");
            // An empty object is only a placeholder ahead of the deltas. Storing it would put "{}"
            // in front of their text, and "{}" followed by "{"a":1}" isn't valid JSON.
            if (input.is_object() && !input.empty())
                block.input = AgentJson::fromStd(AgentJson::dump(input));
        } else if (block.type == u"redacted_thinking") {
            if (const Json *data = AgentJson::member(start, "data"))
                block.redactedData = *data;
        }
        // Replaces whatever block already stood at this index, so a start event has to come before
        // its deltas.
        blocks_.insert(index, std::move(block));
    } else if (type == u"content_block_delta") {
        const qint64 index = AgentJson::integer(event, "index").value_or(0);
        const Json &delta = AgentJson::at(event, "delta");
        if (!delta.is_object())
            return;
        Block &block = blockAt(index);
        const QString kind = AgentJson::text(delta, "type");
        if (kind == u"text_delta") {
            // Set from the delta as well, because blockAt may just have made a block without a
            // type.
            block.type = QStringLiteral("text");
            appendContent(AgentJson::at(delta, "text"));
        } else if (kind == u"thinking_delta") {
            block.type = QStringLiteral("thinking");
            const QString piece = AgentJson::text(delta, "thinking");
            block.thinking += piece;
            appendReasoning(piece);
        } else if (kind == u"signature_delta") {
            block.signature += AgentJson::text(delta, "signature");
        } else if (kind == u"input_json_delta") {
            block.type = QStringLiteral("tool_use");
            // The pieces are fragments such as "{"a":" and "1}", which parse only once joined, so
            // decoding waits for finish.
            block.input += AgentJson::text(delta, "partial_json");
        }
    } else if (type == u"message_delta") {
        const Json &delta = AgentJson::at(event, "delta");
        // Overrides the reason from message_start, which is kept when this event names none.
        if (const auto reason = AgentJson::textForm(delta, "stop_reason"))
            stopReason_ = reason;
    } else if (type == u"message_stop") {
        stopped_ = true;
    } else if (type == u"error") {
        AgentModelDecoding::throwEventError(event);
    }
}

AgentModelTurn StreamAssembler::finish()
{
    AgentModelTurn turn;
    turn.content = content_;
    turn.reasoning = reasoning_;
    // QMap iterates by ascending index, so thinking blocks and tool calls come out in block order
    // even if their events arrived mixed.
    for (const Block &block : std::as_const(blocks_)) {
        if (block.type == u"thinking" && !block.signature.isEmpty())
            turn.providerContext.append(thinkingContext(block.thinking, block.signature));
        else if (block.type == u"redacted_thinking" && block.redactedData)
            turn.providerContext.append(redactedContext(*block.redactedData));
        // A tool block known only from deltas has no name, since only the start event brings one,
        // and is dropped here.
        if (block.type != u"tool_use" || block.name.trimmed().isEmpty())
            continue;
        AgentToolCall call;
        call.id = block.id.trimmed().isEmpty() ? AgentModelDecoding::madeUpToolCallId(block.index) : block.id;
        call.name = block.name;
        // The gathered text is passed on as a JSON string, whereas turnFromDecoded passes the
        // input value as it came; decodeArguments gets both forms.
        call.arguments = AgentModelDecoding::decodeArguments(Json(toStd(block.input)));
        turn.toolCalls.append(std::move(call));
    }
    turn.finishReason = stopReason_;
    return AgentModelDecoding::rejectEmptyTurn(std::move(turn));
}

} // namespace AgentAnthropicMessagesProtocol
