/*
 * Turns JSON received from model services into values the protocols can use, and failures into
 * exceptions or message texts. Parsing runs with the library's exceptions switched off, so bad
 * input comes back as a discarded value that the code tests: decodeObject throws, while
 * decodeArguments and errorDetail fall back to an empty result. The functions keep no state of
 * their own; streamed text gathers in a buffer the caller owns.
 */
#include "agent/model_client/agent_model_decoding.h"

#include "agent/model_client/agent_model_exception.h"
#include "agent/model_client/agent_model_messages.h"
#include "agent/records/agent_json.h"

namespace AgentModelDecoding {

Json decodeObject(const QByteArray &text)
{
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded() || !value.is_object())
        throw AgentModelException(AgentModelMessages::invalidJson());
    return value;
}

void forEachTypedObject(const Json &list, const std::function<void(std::size_t, const Json &, const QString &)> &visit)
{
    if (!list.is_array())
        return;
    // Elements that are not objects are skipped but still counted, so in [1, {"type":"a"}] the
    // object is visited with position 1.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].is_object())
            visit(i, list[i], AgentJson::text(list[i], "type"));
    }
}

Json decodeArguments(const Json &value)
{
    if (value.is_object())
        return value;
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        // Text such as "[1,2]" parses but is no object, so it ends as {} just like broken JSON.
        Json parsed = Json::parse(text, nullptr, false);
        if (!parsed.is_discarded() && parsed.is_object())
            return parsed;
    }
    return Json::object();
}

void appendStreamText(QString &buffer, const Json &value, const std::function<void(const QString &)> &callback)
{
    appendStreamText(buffer, AgentJson::textForm(value).value_or(QString()), callback);
}

void appendStreamText(QString &buffer, const QString &piece, const std::function<void(const QString &)> &callback)
{
    if (piece.isEmpty())
        return;
    // The buffer grows before the callback runs, so a callback that looks at it finds the new
    // piece included.
    buffer += piece;
    if (callback)
        callback(piece);
}

AgentModelTurn rejectEmptyTurn(AgentModelTurn turn)
{
    const bool carries = turn.finishReason.has_value() || !turn.content.trimmed().isEmpty()
                      || !turn.reasoning.trimmed().isEmpty() || !turn.toolCalls.isEmpty()
                      || !turn.providerToolEvents.isEmpty();
    if (!carries)
        throw AgentModelException(AgentModelMessages::emptyTurn());
    return turn;
}

QString madeUpToolCallId(qint64 number) { return QStringLiteral("tool-call-") + QString::number(number); }

QString serverMessage(const Json &object)
{
    if (const Json *error = AgentJson::member(object, "error"); error && error->is_object()) {
        if (const auto message = AgentJson::textForm(*error, "message"))
            return *message;
    }
    return AgentJson::text(object, "message");
}

QString errorDetail(const QByteArray &body)
{
    const Json object = Json::parse(body.begin(), body.end(), nullptr, false);
    if (object.is_discarded() || !object.is_object())
        return {};
    if (const Json *error = AgentJson::member(object, "error"); error && error->is_object()) {
        if (const auto message = AgentJson::textForm(*error, "message"))
            return *message;
        // An error object settles the answer here even without a message; the top-level "message"
        // is not consulted, unlike in serverMessage.
        return AgentJson::text(*error, "type");
    }
    return AgentJson::text(object, "message");
}

void throwEventError(const Json &event)
{
    // A failed response carries its error inside the response.
    QString message = AgentJson::text(AgentJson::at(AgentJson::at(event, "response"), "error"), "message");
    if (message.trimmed().isEmpty()) {
        // The shape of "error" picks one source. An object with a blank message leads to the fixed
        // sentence below, not on to the event's own "message".
        const Json &error = AgentJson::at(event, "error");
        if (error.is_object())
            message = AgentJson::text(error, "message");
        else if (error.is_string())
            message = AgentJson::text(event, "error");
        else
            message = AgentJson::text(event, "message");
    }
    throw AgentModelException(message.trimmed().isEmpty() ? AgentModelMessages::streamIncomplete() : message);
}

bool refusesStreaming(int status, const QString &message)
{
    if (status != 400 && status != 404 && status != 405 && status != 422)
        return false;
    // Status and wording must both match: a 400 saying "Unsupported parameter" counts as a
    // refusal, a 500 saying "stream failed" does not.
    const QString lower = message.toLower();
    return lower.contains(u"stream") || lower.contains(u"sse") || lower.contains(u"unsupported");
}

} // namespace AgentModelDecoding
