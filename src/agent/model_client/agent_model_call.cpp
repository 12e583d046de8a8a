/*
 * Prepares the headers and JSON body of a protocol's request and carries the run token from one
 * call to the next: captureRunToken stores it in the shared client state, and openAiHeaders sends
 * it back. The streaming helpers take a plain request's parts and return them in streamed form.
 */
#include "agent/model_client/agent_model_call.h"

#include "agent/records/agent_json.h"

AgentModelHeaders AgentModelCall::openAiHeaders() const
{
    AgentModelHeaders headers{{"content-type", "application/json; charset=utf-8"}, {"accept", "application/json"}};
    const QString key = settings.apiKey.trimmed();
    if (!key.isEmpty())
        headers.append({"authorization", "Bearer " + key.toUtf8()});
    if (state->runToken && !state->runToken->isEmpty())
        headers.append({kRunTokenHeader, state->runToken->toUtf8()});
    return headers;
}

void AgentModelCall::captureRunToken(const AgentModelStreamResponse &response) const
{
    // An absent header reads as an empty array, so an answer without a token leaves the held one
    // in place.
    const QByteArray token = response.header(kRunTokenHeader);
    if (!token.isEmpty())
        state->runToken = QString::fromUtf8(token);
}

namespace AgentModelRequests {

AgentModelHeaders streamingHeaders(AgentModelHeaders headers)
{
    for (auto &[name, value] : headers) {
        if (name == "accept")
            value = "text/event-stream";
    }
    return headers;
}

nlohmann::ordered_json streamingBody(nlohmann::ordered_json body)
{
    body["stream"] = true;
    return body;
}

QByteArray encode(const nlohmann::ordered_json &body)
{
    const std::string text = AgentJson::dump(body);
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace AgentModelRequests
