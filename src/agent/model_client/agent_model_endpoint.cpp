/*
 * Builds request URLs from an endpoint setting by trimming the slashes at the end of its path and
 * then completing that path. The path is read fully encoded and written back in tolerant mode, so
 * percent escapes stay escapes. Only the path is replaced; a port or query in the endpoint is
 * kept.
 */
#include "agent/model_client/agent_model_endpoint.h"

#include "agent/model_client/agent_model_exception.h"
#include "agent/model_client/agent_model_messages.h"

namespace {

QUrl parsed(const QString &endpoint)
{
    const QUrl url(endpoint.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        throw AgentModelException(AgentModelMessages::badAddress());
    return url;
}

QString withoutTrailingSlashes(QString path)
{
    while (path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QUrl withPath(QUrl url, const QString &path)
{
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

} // namespace

namespace AgentModelEndpoint {

QUrl normalized(const QString &endpoint, const QString &suffix)
{
    const QUrl url = parsed(endpoint);
    const QString scheme = url.scheme().toLower();
    // "localhost:8080/v1" parses with "localhost" as its scheme and no host, so it is rejected
    // here.
    if ((scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        throw AgentModelException(AgentModelMessages::badAddress());
    QString path = withoutTrailingSlashes(url.path(QUrl::FullyEncoded));
    if (path.endsWith(suffix))
        return withPath(url, path);
    for (const QString known : {QStringLiteral("/chat/completions"), QStringLiteral("/responses"), QStringLiteral("/messages")}) {
        if (path.endsWith(known)) {
            path.chop(known.size());
            break;
        }
    }
    // With the suffix "/messages", "/v1/responses" is first cut to "/v1" and becomes
    // "/v1/messages"; an empty path becomes "/v1/messages" too.
    path += path.endsWith(u"/v1") ? suffix : QStringLiteral("/v1") + suffix;
    return withPath(url, path);
}

QUrl chatCompletions(const QString &endpoint)
{
    const QUrl url = parsed(endpoint);
    QString path = withoutTrailingSlashes(url.path(QUrl::FullyEncoded));
    if (path.endsWith(u"/chat/completions"))
        return url;
    path += path.endsWith(u"/v1") ? QStringLiteral("/chat/completions") : QStringLiteral("/v1/chat/completions");
    return withPath(url, path);
}

bool supportsHostedCodeInterpreter(const QString &endpoint)
{
    const QString host = QUrl(endpoint.trimmed()).host().toLower();
    // The leading dot makes the suffix match whole host labels. An endpoint without a scheme has
    // an empty host and gives false.
    return host == u"api.openai.com" || host.endsWith(u".openai.com");
}

} // namespace AgentModelEndpoint
