#pragma once

#include "agent/model_client/agent_model_call.h"
#include "agent/model_client/agent_stream_assembler.h"

#include <QUrl>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// The exchanges the Responses and Anthropic protocols share: the plain POST with its
// decoding, and the streamed POST that reads an event stream, or falls back to a plain
// request when the server refuses to stream, or takes a whole answer as it comes.
namespace AgentStreamedModelExchange {

using Json = nlohmann::ordered_json;
using WholeDecoder = std::function<AgentModelTurn(const Json &)>;
using AssemblerFactory = std::function<std::unique_ptr<AgentStreamAssembler>(AgentStreamAssembler::TextCallback onContent,
                                                                             AgentStreamAssembler::TextCallback onReasoning)>;

// The whole protocol call: plain without onContent, else streamed.
QCoro::Task<AgentModelTurn> complete(AgentModelCall call, QUrl url, AgentModelHeaders headers, Json body,
                                     AssemblerFactory assembler, WholeDecoder decoder);

// POST (racing the cancel signal) and decode: a 2xx JSON object, else the server's
// message or the unavailable text.
QCoro::Task<Json> postJson(AgentModelCall call, QUrl url, AgentModelHeaders headers, Json body);

// Sends the streamed form of the request (event-stream "accept", "stream": true) and
// waits for its status and headers; the run token is captured whatever the status.
QCoro::Task<std::unique_ptr<AgentModelStreamResponse>> open(AgentModelCall call, QUrl url, AgentModelHeaders headers,
                                                            Json body);

QCoro::Task<AgentModelTurn> stream(AgentModelCall call, QUrl url, AgentModelHeaders headers, Json body,
                                   AssemblerFactory assembler, WholeDecoder decoder);

// Reads a 2xx event stream into the assembler's turn.
QCoro::Task<AgentModelTurn> consume(AgentModelCall call, AgentModelStreamResponse *response,
                                    std::unique_ptr<AgentStreamAssembler> assembler);

// A whole answer handed to the callbacks as if it had streamed: reasoning, then content.
void emitWholeTurn(const AgentModelCall &call, const AgentModelTurn &turn);

} // namespace AgentStreamedModelExchange
