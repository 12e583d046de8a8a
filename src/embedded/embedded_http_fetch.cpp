/*
 * Runs one GET as a coroutine: it checks the address, starts the request, waits for the reply
 * under a timer and turns the result into an Answer or a FetchFailure. The reply and the client
 * can disappear during the wait, so both are held through QPointer and the reply is tested again
 * afterwards.
 */
#include "embedded/embedded_http_fetch.h"

#include "common/signal_await.h"

#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace EmbeddedHttpFetch {

namespace {

// Errors Qt reports for an HTTP status it received; the answer is still an answer.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // A 404 falls in the first range and a 503 in the last; a refused connection falls in none.
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

} // namespace

QString FetchFailure::className() const
{
    return QStringLiteral("EmbeddedHttpFetch::FetchFailure");
}

QCoro::Task<Answer> get(QPointer<QNetworkAccessManager> http, QUrl url, std::chrono::milliseconds timeout, Limit limit)
{
    // Only web addresses: a catalog must not make the client read local files.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw FetchFailure(QStringLiteral("Invalid address: ") + url.toString());
    if (!http)
        throw FetchFailure(QStringLiteral("The HTTP client is closed."));

    QNetworkRequest request(url);
    QPointer<QNetworkReply> reply = http->get(request);
    // The reply is deleted through the event loop, because this coroutine may be resumed from
    // inside the reply's own finished signal.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(reply.data(),
                                                                   [](QNetworkReply *r) { r->deleteLater(); });

    auto timedOut = std::make_shared<bool>(false);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply.data(), [reply, timedOut] {
        *timedOut = true;
        if (reply)
            reply->abort();
    });
    // A bare start() reuses the interval given to start(timeout) below, so activity begins a new
    // full period of silence.
    if (limit == Limit::Idle) {
        QObject::connect(reply.data(), &QNetworkReply::downloadProgress, &timer, [&timer] { timer.start(); });
        QObject::connect(reply.data(), &QNetworkReply::metaDataChanged, &timer, [&timer] { timer.start(); });
    }
    timer.start(timeout);
    if (!reply->isFinished())
        co_await nextSignal(reply.data(), &QNetworkReply::finished);
    timer.stop();

    if (!reply) {
        // The reply has already been destroyed, so the owner must let go of its stale pointer
        // before the throw unwinds.
        owned.release();
        throw FetchFailure(QStringLiteral("The HTTP client is closed."));
    }
    // This is tested before the reply's error, since abort() would otherwise be reported as a
    // cancelled operation.
    if (*timedOut)
        throw FetchFailure(QStringLiteral("No answer within %1 ms.").arg(timeout.count()));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError && !(status.isValid() && isStatusError(error)))
        throw FetchFailure(reply->errorString());

    Answer answer;
    answer.status = status.toInt();
    answer.body = reply->readAll();
    co_return answer;
}

} // namespace EmbeddedHttpFetch
