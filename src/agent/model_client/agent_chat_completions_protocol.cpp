/*
 * Carries one model call over the Chat Completions protocol, streamed or plain as the call asks.
 * complete builds URL, headers and body and chooses the path; streamComplete can still end up with
 * a plain JSON answer, or repeat the request without streaming when the server refuses it. Plain
 * answers go through turnFromDecoded, event streams through StreamAssembler, whose handle collects
 * chunks until finish builds the turn. contentString and reasoningString serve both, so the
 * various shapes of text are read alike.
 */
#include "agent/model_client/agent_chat_completions_protocol.h"

#include "agent/model_client/agent_model_decoding.h"
#include "agent/model_client/agent_model_endpoint.h"
#include "agent/model_client/agent_model_exception.h"
#include "agent/model_client/agent_model_messages.h"
#include "agent/model_client/agent_streamed_model_exchange.h"
#include "agent/records/agent_json.h"

namespace AgentChatCompletionsProtocol {

namespace {

// The body is decoded before the status is looked at, because a failed request can carry the
// server's own message in it; a fixed text stands in when that message is empty.
AgentModelTurn decodeAnswer(const AgentModelHttpAnswer &answer)
{
    const Json object = AgentModelDecoding::decodeObject(answer.body);
    if (answer.isSuccess())
        return turnFromDecoded(object);
    const QString message = AgentModelDecoding::serverMessage(object);
    throw AgentModelException(message.isEmpty() ? AgentModelMessages::unavailable() : message);
}

// The plain exchange: the cancel signal is not consulted and no run token is captured.
QCoro::Task<AgentModelTurn> completeWithoutStreaming(AgentModelCall call, QUrl url, AgentModelHeaders headers,
                                                     Json body)
{
    AgentModelHttpRequest request{url, headers, AgentModelRequests::encode(body)};
    QCoro::Task<AgentModelHttpAnswer> exchange =
        AgentModelHttpExchange::post(call.http, std::move(request), nullptr, call.options.timeout);
    const AgentModelHttpAnswer answer = co_await std::move(exchange);
    co_return decodeAnswer(answer);
}

// An event stream is consumed piece by piece, a whole JSON answer is decoded in one go, and a
// refusal of streaming leads to one plain request. Other failures throw.
QCoro::Task<AgentModelTurn> streamComplete(AgentModelCall call, QUrl url, AgentModelHeaders headers, Json body)
{
    // url, headers and body are passed without std::move, since the plain request further down may
    // need them again.
    QCoro::Task<std::unique_ptr<AgentModelStreamResponse>> opening =
        AgentStreamedModelExchange::open(call, url, headers, body);
    std::unique_ptr<AgentModelStreamResponse> response = co_await std::move(opening);

    // Both tests are needed: an error answer has no turn to assemble, and a server may ignore the
    // wish to stream and reply with plain JSON.
    if (response->isSuccess() && response->isEventStream()) {
        auto assembler = std::make_unique<StreamAssembler>(call.options.onContent, call.options.onReasoning,
                                                           call.options.onToolCallPreview);
        QCoro::Task<AgentModelTurn> reading =
            AgentStreamedModelExchange::consume(call, response.get(), std::move(assembler));
        co_return co_await std::move(reading);
    }

    QCoro::Task<QByteArray> wholeBody =
        AgentModelHttpExchange::readWholeBody(response.get(), call.options.cancelSignal, call.options.timeout);
    const QByteArray text = co_await std::move(wholeBody);
    // Read before reset(), which destroys the response; it is let go here, ahead of a possible
    // second request.
    const int status = response->status();
    response.reset();
    const Json object = AgentModelDecoding::decodeObject(text);
    if (status >= 200 && status < 300)
        co_return turnFromDecoded(object);
    const QString message = AgentModelDecoding::serverMessage(object);
    if (AgentModelDecoding::refusesStreaming(status, message)) {
        QCoro::Task<AgentModelTurn> plain = completeWithoutStreaming(call, url, headers, body);
        co_return co_await std::move(plain);
    }
    throw AgentModelException(message.isEmpty() ? AgentModelMessages::unavailable() : message);
}

} // namespace

QCoro::Task<AgentModelTurn> complete(AgentModelCall call)
{
    const QUrl url = AgentModelEndpoint::chatCompletions(call.settings.endpoint);
    const AgentModelHeaders headers = call.openAiHeaders();
    Json body = requestBody(call.messages, call.settings, call.tools);
    if (call.streaming()) {
        QCoro::Task<AgentModelTurn> streamed = streamComplete(call, url, headers, std::move(body));
        co_return co_await std::move(streamed);
    }
    QCoro::Task<AgentModelTurn> plain = completeWithoutStreaming(call, url, headers, std::move(body));
    co_return co_await std::move(plain);
}

Json requestBody(const QList<AgentModelMessage> &messages, const AgentSettings &settings,
                 const QList<AgentToolDefinition> &tools)
{
    Json body = Json::object();
    body["model"] = AgentJson::toStd(settings.model.trimmed());
    Json list = Json::array();
    for (const AgentModelMessage &message : messages)
        list.push_back(message.toOpenAiChatJson());
    body["messages"] = std::move(list);
    body["temperature"] = 0.2;
    if (!tools.isEmpty()) {
        Json definitions = Json::array();
        for (const AgentToolDefinition &tool : tools)
            definitions.push_back(tool.toJson());
        body["tools"] = std::move(definitions);
    }
    return body;
}

// Only the first choice is read. A missing choice or message throws, while a malformed tool call
// is skipped and the rest of the answer still counts.
AgentModelTurn turnFromDecoded(const Json &object)
{
    const Json &choices = AgentJson::at(object, "choices");
    if (!choices.is_array() || choices.empty() || !choices[0].is_object())
        throw AgentModelException(AgentModelMessages::unrecognisedResult());
    const Json &choice = choices[0];
    const Json &message = AgentJson::at(choice, "message");
    if (!message.is_object())
        throw AgentModelException(AgentModelMessages::noAssistantMessage());

    AgentModelTurn turn;
    const Json &toolCalls = AgentJson::at(message, "tool_calls");
    if (toolCalls.is_array()) {
        for (std::size_t i = 0; i < toolCalls.size(); ++i) {
            const Json &element = toolCalls[i];
            const Json &function = AgentJson::at(element, "function");
            const QString name = AgentJson::trimmedText(function, "name");
            if (!element.is_object() || !function.is_object() || name.isEmpty())
                continue;
            AgentToolCall call;
            // The index i counts skipped elements too: if element 0 has no name, element 1 without
            // an id still gets its id from 1.
            call.id = AgentJson::textForm(element, "id").value_or(AgentModelDecoding::madeUpToolCallId(qint64(i)));
            call.name = name;
            call.arguments = AgentModelDecoding::decodeArguments(AgentJson::at(function, "arguments"));
            turn.toolCalls.append(std::move(call));
        }
    }
    turn.content = contentString(AgentJson::at(message, "content"));
    const Json *reasoning = AgentJson::member(message, "reasoning_content");
    // "reasoning_content" wins when present and "reasoning" is the fallback, so a server that
    // sends both doesn't have its reasoning doubled.
    turn.reasoning = reasoningString(reasoning ? *reasoning : AgentJson::at(message, "reasoning"));
    turn.finishReason = AgentJson::textForm(choice, "finish_reason");
    return AgentModelDecoding::rejectEmptyTurn(std::move(turn));
}

// Content is either one string or a list of parts, whose texts are run together without a
// separator: parts "Hel" and "lo" give "Hello". Null and other values give an empty string.
QString contentString(const Json &value)
{
    if (value.is_string())
        return AgentJson::fromStd(value.get_ref<const std::string &>());
    QString text;
    if (value.is_array()) {
        for (const Json &element : value) {
            if (element.is_object())
                text += AgentJson::text(element, "text");
        }
    }
    return text;
}

// Descends until it meets strings, taking one member per object so that the same reasoning isn't
// added twice. For {"summary": [{"text": "a"}, "b"]} it picks the list under "summary", reads "a"
// from its first element and "b" from its second, and returns "ab".
QString reasoningString(const Json &value)
{
    if (value.is_string())
        return AgentJson::fromStd(value.get_ref<const std::string &>());
    if (value.is_object()) {
        for (const char *key : {"summary", "content", "text"}) {
            if (const Json *member = AgentJson::member(value, key))
                return reasoningString(*member);
        }
        return {};
    }
    QString text;
    if (value.is_array()) {
        for (const Json &element : value) {
            if (element.is_string()) {
                text += AgentJson::fromStd(element.get_ref<const std::string &>());
            } else if (element.is_object()) {
                // Inside a list "text" is tried first, unlike the order for a single object above.
                for (const char *key : {"text", "content", "summary"}) {
                    if (const Json *member = AgentJson::member(element, key)) {
                        text += reasoningString(*member);
                        break;
                    }
                }
            }
        }
    }
    return text;
}

StreamAssembler::StreamAssembler(TextCallback onContent, TextCallback onReasoning, Preview onToolCallPreview)
    : AgentStreamAssembler(std::move(onContent), std::move(onReasoning)), onToolCallPreview_(std::move(onToolCallPreview))
{
}

// Merges one chunk into the state. An "error" that is null or an empty string is passed over, so
// its mere presence doesn't end the stream.
void StreamAssembler::handle(const Json &event)
{
    // A server that fails part-way sends a chunk with an error instead of choices.
    if (const Json *error = AgentJson::member(event, "error");
        error && (error->is_object() || (error->is_string() && !error->get_ref<const std::string &>().empty())))
        AgentModelDecoding::throwEventError(event);
    const Json &choices = AgentJson::at(event, "choices");
    if (!choices.is_array() || choices.empty() || !choices[0].is_object())
        return;
    const Json &choice = choices[0];
    // Taken before the delta is checked, so that a last chunk with a reason but no delta still
    // counts; a chunk without a reason keeps the earlier value.
    if (const auto reason = AgentJson::textForm(choice, "finish_reason"))
        finishReason_ = reason;
    const Json &delta = AgentJson::at(choice, "delta");
    if (!delta.is_object())
        return;

    appendContent(contentString(AgentJson::at(delta, "content")));
    const Json *reasoning = AgentJson::member(delta, "reasoning_content");
    const QString reasoningPiece = reasoningString(reasoning ? *reasoning : AgentJson::at(delta, "reasoning"));
    appendReasoning(reasoningPiece);

    const Json &toolCalls = AgentJson::at(delta, "tool_calls");
    if (!toolCalls.is_array())
        return;
    for (std::size_t i = 0; i < toolCalls.size(); ++i) {
        const Json &element = toolCalls[i];
        if (!element.is_object())
            continue;
        // The index ties the pieces of one call together across chunks; without it the position
        // within this chunk has to serve.
        const qint64 key = AgentJson::integer(element, "index").value_or(qint64(i));
        if (!calls_.contains(key)) {
            calls_.insert(key, PartialToolCall{key, std::nullopt, QString(), QString()});
            // Appended only on first sight of a key, so finish returns calls in order of arrival
            // and not by key.
            callOrder_.append(key);
        }
        PartialToolCall &call = calls_[key];
        const QString id = AgentJson::text(element, "id");
        // Later pieces can come without an id or name; these must not wipe what an earlier piece
        // brought.
        if (!id.isEmpty())
            call.id = id;
        const Json &function = AgentJson::at(element, "function");
        if (!function.is_object())
            continue;
        const QString name = AgentJson::text(function, "name");
        if (!name.isEmpty())
            call.name = name;
        // Arguments are appended, unlike id and name: "{"a":" and then "1}" give "{"a":1}".
        call.arguments += AgentJson::text(function, "arguments");
        // The preview gets the arguments gathered so far, not just the new piece, and they may
        // still be incomplete JSON.
        if (!call.name.trimmed().isEmpty() && onToolCallPreview_)
            onToolCallPreview_(key, call.name, call.arguments);
    }
}

AgentModelTurn StreamAssembler::finish()
{
    AgentModelTurn turn;
    turn.content = content_;
    turn.reasoning = reasoning_;
    for (const qint64 key : std::as_const(callOrder_)) {
        // A key enters callOrder_ together with its entry in calls_, so this lookup finds an entry
        // and doesn't create one.
        const PartialToolCall &partial = calls_[key];
        if (partial.name.trimmed().isEmpty())
            continue;
        AgentToolCall call;
        call.id = partial.id.value_or(AgentModelDecoding::madeUpToolCallId(key));
        call.name = partial.name;
        // The joined text can be decoded only now; a fragment from a single chunk needn't be valid
        // JSON.
        call.arguments = AgentModelDecoding::decodeArguments(Json(partial.arguments.toStdString()));
        turn.toolCalls.append(std::move(call));
    }
    turn.finishReason = finishReason_;
    return AgentModelDecoding::rejectEmptyTurn(std::move(turn));
}

} // namespace AgentChatCompletionsProtocol
