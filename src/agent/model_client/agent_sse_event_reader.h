#pragma once

#include "common/cancel_signal.h"
#include "agent/model_client/agent_model_http_exchange.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

// Reads a server-sent-event body line by line and hands every "data:" line whose
// payload is a JSON object to the handler, until "[DONE]" or the end of the stream.
// Each line is one event: multi-line data is not joined and "event:" lines are not
// read (every protocol names its events in the object's own "type").
//
// The body must be UTF-8 (checked strictly, a received chunk at a time before any of
// its lines is read). Every line re-arms the idle watchdog; a stream quiet for the whole
// idle period fails with the idle message. The handler's exception, a broken stream,
// the watchdog and the cancel signal each end the reading; the first of them decides.

namespace AgentSseEventReader {

using Handler = std::function<void(const nlohmann::ordered_json &)>;

QCoro::Task<> consume(AgentModelStreamResponse *response, std::shared_ptr<CancelSignal> cancelSignal,
                      std::chrono::milliseconds idleTimeout, Handler handler);

} // namespace AgentSseEventReader
