#pragma once

#include "common/cancel_signal.h"
#include "agent/model_client/agent_model_http_exchange.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

// Reads a server-sent-event body by the event-stream rules (AgentSseEventBuilder) and
// hands every event's data, decoded as a JSON object, to the handler, until "[DONE]" or
// the end of the stream. Every protocol reads the event kind from the object's own
// "type"; only the name "error" is read from the event itself.
//
// A turn never succeeds with part of it lost or refused: an event named "error", data
// that is not a JSON object, and a stream that stops inside an event each end the
// reading as a failure (the server's own message where it gave one).
//
// The body must be UTF-8 (checked strictly, a received chunk at a time before any of
// its lines is read). Every line re-arms the idle watchdog; a stream quiet for the whole
// idle period fails with the idle message. The handler's exception, a broken stream,
// the watchdog and the cancel signal each end the reading; the first of them decides.
// A reading that ends gives whether "[DONE]" ended it (else the body simply ended).

namespace AgentSseEventReader {

using Handler = std::function<void(const nlohmann::ordered_json &)>;

QCoro::Task<bool> consume(AgentModelStreamResponse *response, std::shared_ptr<CancelSignal> cancelSignal,
                          std::chrono::milliseconds idleTimeout, Handler handler);

} // namespace AgentSseEventReader
