/*
 * Carries out a model call as a plain or a streamed POST and turns the answer into one turn. The
 * streamed path opens the response and branches on its content type and status: a successful event
 * stream is fed to the assembler, any other body is read whole. When the server refuses to stream,
 * the same body is sent again as a plain request. HTTP error answers leave as exceptions with the
 * server's message, or the unavailable text when there is none.
 */
#include "agent/model_client/agent_streamed_model_exchange.h"

#include "agent/model_client/agent_model_decoding.h"
#include "agent/model_client/agent_model_exception.h"
#include "agent/model_client/agent_model_messages.h"
#include "agent/model_client/agent_sse_event_reader.h"

namespace {

using Json = nlohmann::ordered_json;

// The body is decoded before the status decides, because an error answer carries its message
// inside the object. If decoding fails, a 2xx answer passes on the decoder's exception, while a
// 502 with an HTML page becomes the unavailable text.
Json decodeResponse(const AgentModelHttpAnswer &answer)
{
    Json object;
    try {
        object = AgentModelDecoding::decodeObject(answer.body);
    } catch (const AgentModelException &) {
        if (answer.isSuccess())
            throw;
        throw AgentModelException(AgentModelMessages::unavailable());
    }
    if (answer.isSuccess())
        return object;
    const QString message = AgentModelDecoding::serverMessage(object);
    throw AgentModelException(message.isEmpty() ? AgentModelMessages::unavailable() : message);
}

[[noreturn]] void throwStreamError(const QByteArray &body)
{
    const QString detail = AgentModelDecoding::errorDetail(body);
    throw AgentModelException(detail.isEmpty() ? AgentModelMessages::unavailable() : detail);
}

} // namespace

namespace AgentStreamedModelExchange {

QCoro::Task<AgentModelTurn> complete(AgentModelCall call, QUrl url, AgentModelHeaders headers, Json body,
                                     AssemblerFactory assembler, WholeDecoder decoder)
{
    if (call.streaming()) {
        QCoro::Task<AgentModelTurn> streamed =
            stream(call, url, headers, std::move(body), std::move(assembler), std::move(decoder));
        co_return co_await std::move(streamed);
    }
    QCoro::Task<Json> plain = postJson(call, url, headers, std::move(body));
    const Json object = co_await std::move(plain);
    co_return decoder(object);
}

// The parameters are taken by value so that they live in the coroutine's frame and stay valid
// across the waits.
QCoro::Task<Json> postJson(AgentModelCall call, QUrl url, AgentModelHeaders headers, Json body)
{
    AgentModelHttpRequest request{url, headers, AgentModelRequests::encode(body)};
    QCoro::Task<AgentModelHttpAnswer> exchange =
        AgentModelHttpExchange::post(call.http, std::move(request), call.options.cancelSignal, call.options.timeout);
    const AgentModelHttpAnswer answer = co_await std::move(exchange);
    co_return decodeResponse(answer);
}

QCoro::Task<std::unique_ptr<AgentModelStreamResponse>> open(AgentModelCall call, QUrl url, AgentModelHeaders headers,
                                                            Json body)
{
    AgentModelHttpRequest request{url, AgentModelRequests::streamingHeaders(headers),
                                  AgentModelRequests::encode(AgentModelRequests::streamingBody(body))};
    QCoro::Task<std::unique_ptr<AgentModelStreamResponse>> opening =
        AgentModelHttpExchange::open(call.http, std::move(request), call.options.timeout);
    std::unique_ptr<AgentModelStreamResponse> response = co_await std::move(opening);
    call.captureRunToken(*response);
    co_return std::move(response);
}

QCoro::Task<AgentModelTurn> stream(AgentModelCall call, QUrl url, AgentModelHeaders headers, Json body,
                                   AssemblerFactory assembler, WholeDecoder decoder)
{
    // body is copied, not moved: the fallback below needs it in its original form, without the
    // streaming changes that open() makes.
    QCoro::Task<std::unique_ptr<AgentModelStreamResponse>> opening = open(call, url, headers, body);
    std::unique_ptr<AgentModelStreamResponse> response = co_await std::move(opening);

    if (response->isEventStream()) {
        if (response->isSuccess()) {
            // consume() gets a plain pointer. The response stays owned by this frame, which is
            // suspended until the reading is over.
            QCoro::Task<AgentModelTurn> reading =
                consume(call, response.get(), assembler(call.options.onContent, call.options.onReasoning));
            co_return co_await std::move(reading);
        }
        QCoro::Task<QByteArray> errorBody =
            AgentModelHttpExchange::readWholeBody(response.get(), call.options.cancelSignal, call.options.timeout);
        const QByteArray text = co_await std::move(errorBody);
        // Does not return, so the code below handles only bodies that are not event streams.
        throwStreamError(text);
    }

    QCoro::Task<QByteArray> wholeBody =
        AgentModelHttpExchange::readWholeBody(response.get(), call.options.cancelSignal, call.options.timeout);
    const QByteArray text = co_await std::move(wholeBody);
    // The status is saved first because the response is released here, before a possible second
    // request goes out.
    const int status = response->status();
    response.reset();
    Json object;
    // The server answered a streaming request with one whole object, which is decoded like a plain
    // answer.
    if (status >= 200 && status < 300) {
        object = AgentModelDecoding::decodeObject(text);
    } else {
        if (!AgentModelDecoding::refusesStreaming(status, AgentModelDecoding::errorDetail(text)))
            throwStreamError(text);
        // There is no further fallback: if this request fails too, its exception ends the call.
        QCoro::Task<Json> plain = postJson(call, url, headers, body);
        object = co_await std::move(plain);
    }
    const AgentModelTurn turn = decoder(object);
    // Comes after decoding, so the callbacks receive nothing from an answer the decoder rejects.
    emitWholeTurn(call, turn);
    co_return turn;
}

QCoro::Task<AgentModelTurn> consume(AgentModelCall call, AgentModelStreamResponse *response,
                                    std::unique_ptr<AgentStreamAssembler> assembler)
{
    // std::function needs a copyable callable, which a captured unique_ptr would prevent. The
    // plain pointer stays valid because assembler lives in this frame until the turn is finished.
    AgentStreamAssembler *target = assembler.get();
    AgentSseEventReader::Handler handler = [target](const Json &event) { target->handle(event); };
    QCoro::Task<bool> reading =
        AgentSseEventReader::consume(response, call.options.cancelSignal, call.streamIdleTimeout, std::move(handler));
    // False is not yet a failure, since a protocol may end with its own closing event instead of
    // the marker.
    const bool endedByMarker = co_await std::move(reading);
    // A body that ended between events before the answer's end was cut (a proxy or the
    // network closed it): what came is only part of the turn, and a tool call in it may
    // lack the rest of its arguments.
    if (!endedByMarker && !assembler->closed())
        throw AgentModelStreamException(AgentModelMessages::streamEndedBeforeClose());
    co_return assembler->finish();
}

// Empty texts are skipped, and so are unset callbacks, since calling an empty std::function
// throws.
void emitWholeTurn(const AgentModelCall &call, const AgentModelTurn &turn)
{
    if (!turn.reasoning.isEmpty() && call.options.onReasoning)
        call.options.onReasoning(turn.reasoning);
    if (!turn.content.isEmpty() && call.options.onContent)
        call.options.onContent(turn.content);
}

} // namespace AgentStreamedModelExchange
