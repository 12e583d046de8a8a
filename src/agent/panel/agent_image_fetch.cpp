/*
 * Gets an image's bytes from the artifact itself or by one HTTP request, and turns each unwanted
 * outcome into an AgentImageFetchException.
 */
#include "agent/panel/agent_image_fetch.h"

#include "network/orvex_http_client.h"
#include "network/timed_http_request.h"

QString AgentImageFetchException::className() const
{
    return QStringLiteral("AgentImageFetchException");
}

QCoro::Task<QByteArray> fetchAgentProviderImageBytes(AgentProviderImageArtifact artifact, AgentImageFetchLimits limits)
{
    // Carried bytes win over the address and are returned without a request; the limits, maxBytes
    // included, apply to downloads alone.
    if (artifact.bytes)
        co_return QByteArray(*artifact.bytes);
    if (!artifact.uri || !artifact.uri->isValid())
        throw AgentImageFetchException(QStringLiteral("Image source is unavailable."));
    // Other schemes, such as file, are refused with the same message as a missing address.
    const QString scheme = artifact.uri->scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        throw AgentImageFetchException(QStringLiteral("Image source is unavailable."));

    // The request gets only a QPointer to the client, so this coroutine must own the client until
    // the outcome is in.
    std::unique_ptr<QNetworkAccessManager> client = createOrvexHttpClient();
    TimedHttpRequest request;
    request.url = *artifact.uri;
    request.limit = limits.bodyIdle;
    request.limitKind = TimedHttpRequest::Limit::Idle;
    request.connectLimit = limits.connect;
    request.headerLimit = limits.header;
    request.maxBodyBytes = limits.maxBytes;
    QCoro::Task<TimedHttpOutcome> sending = sendTimedHttpRequest(QPointer<QNetworkAccessManager>(client.get()), request);
    const TimedHttpOutcome outcome = co_await std::move(sending);
    // Tested before the kind, so an oversized body is reported as such whatever kind the outcome
    // has.
    if (outcome.bodyTooLarge)
        throw AgentImageFetchException(QStringLiteral("Image exceeds 20 MB."));
    switch (outcome.kind) {
    case TimedHttpOutcome::Kind::Answered: break;
    case TimedHttpOutcome::Kind::TimedOut:
        throw AgentImageFetchException(QStringLiteral("Image request timed out: ") + artifact.uri->toString());
    case TimedHttpOutcome::Kind::ClientClosed:
    case TimedHttpOutcome::Kind::Failed:
        throw AgentImageFetchException(QStringLiteral("Image request failed: ") + outcome.errorText + QStringLiteral(" (")
                                       + artifact.uri->toString() + u')');
    }
    // Answered means only that a response came: a 404 passes the switch and is refused here, with
    // its status in the message.
    if (outcome.status < 200 || outcome.status > 299)
        throw AgentImageFetchException(QStringLiteral("Image request failed: ") + QString::number(outcome.status)
                                       + QStringLiteral(" (") + artifact.uri->toString() + u')');
    co_return QByteArray(outcome.body);
}
