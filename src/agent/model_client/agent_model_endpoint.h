#pragma once

#include <QString>
#include <QUrl>

// Request addresses of the model services. Failures are AgentModelException with the
// address message.
namespace AgentModelEndpoint {

// Responses ("/responses") and Anthropic ("/messages"): http or https with a host; the
// path gets "/v1" and the suffix unless it already ends with the suffix, and a
// trailing "/chat/completions", "/responses" or "/messages" is swapped for the suffix.
QUrl normalized(const QString &endpoint, const QString &suffix);
// Chat Completions: a path ending in "/chat/completions" is kept as given; otherwise
// "/chat/completions" goes after "/v1", or "/v1/chat/completions" is appended.
QUrl chatCompletions(const QString &endpoint);
// The code interpreter is offered only to OpenAI's own API host.
bool supportsHostedCodeInterpreter(const QString &endpoint);

} // namespace AgentModelEndpoint
