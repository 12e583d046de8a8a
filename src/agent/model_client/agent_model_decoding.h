#pragma once

#include "agent/records/agent_model_turn.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

// Small decoding rules the three protocols share.
namespace AgentModelDecoding {

using Json = nlohmann::ordered_json;

// A JSON object, or AgentModelException "模型服务返回了无效 JSON。".
Json decodeObject(const QByteArray &text);
// Calls visit(position, element, text of its "type") for each object of a list member.
void forEachTypedObject(const Json &list, const std::function<void(std::size_t, const Json &, const QString &)> &visit);
// A tool call's arguments: an object as it is, a JSON text of an object decoded,
// anything else (unparsable text included) an empty object. Never fails.
Json decodeArguments(const Json &value);
// The value's text form (absent: empty); when non-empty it is appended to the buffer
// and handed to the callback.
void appendStreamText(QString &buffer, const Json &value, const std::function<void(const QString &)> &callback);
void appendStreamText(QString &buffer, const QString &piece, const std::function<void(const QString &)> &callback);
// The turn unless it carries nothing at all (no finish reason, blank text and
// reasoning, no tool call, no provider tool event), which fails with the empty-turn text.
AgentModelTurn rejectEmptyTurn(AgentModelTurn turn);
// "tool-call-" followed by the number.
QString madeUpToolCallId(qint64 number);

// error.message, else error.type when "error" is an object, else the top-level
// "message"; empty when the body is not a JSON object.
QString errorDetail(const QByteArray &body);
// A refused stream: 400, 404, 405 or 422 whose message speaks of streams.
bool refusesStreaming(int status, const QString &message);
// An error event of a stream, with the server's message: response.error.message (a
// failed response), else error.message when "error" is an object, "error" itself when
// it is text, else the event's "message"; a blank one gives "模型服务未能完成响应。".
[[noreturn]] void throwEventError(const Json &event);
// The server's own failure text of a decoded body: error.message when "error" is an
// object, else the top-level "message"; empty when there is none.
QString serverMessage(const Json &object);

} // namespace AgentModelDecoding
