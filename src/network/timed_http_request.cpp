#include "network/timed_http_request.h"

#include "common/signal_await.h"

#include <QTimer>

#include <memory>

namespace {

// Errors Qt reports for an HTTP status it received; the answer is still an answer.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

TimedHttpOutcome outcomeOf(TimedHttpOutcome::Kind kind)
{
    TimedHttpOutcome outcome;
    outcome.kind = kind;
    return outcome;
}

} // namespace

QCoro::Task<TimedHttpOutcome> sendTimedHttpRequest(QPointer<QNetworkAccessManager> http, TimedHttpRequest request)
{
    if (!http)
        co_return outcomeOf(TimedHttpOutcome::Kind::ClientClosed);

    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    QPointer<QNetworkReply> reply = request.body
        ? http->sendCustomRequest(networkRequest, request.method, *request.body)
        : http->sendCustomRequest(networkRequest, request.method);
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
    if (request.limitKind == TimedHttpRequest::Limit::Idle) {
        QObject::connect(reply.data(), &QNetworkReply::downloadProgress, &timer, [&timer] { timer.start(); });
        QObject::connect(reply.data(), &QNetworkReply::metaDataChanged, &timer, [&timer] { timer.start(); });
    }
    if (request.abortSender && request.abortSignal)
        QObject::connect(request.abortSender.data(), request.abortSignal, reply.data(), SLOT(abort()));

    // The first phases' limits: one timer, re-armed for the head once the request is out.
    QTimer phaseTimer;
    phaseTimer.setSingleShot(true);
    QObject::connect(&phaseTimer, &QTimer::timeout, reply.data(), [reply, timedOut] {
        *timedOut = true;
        if (reply)
            reply->abort();
    });
    const auto awaitHead = [&phaseTimer, &request] {
        if (request.headerLimit)
            phaseTimer.start(*request.headerLimit);
        else
            phaseTimer.stop();
    };
    if (request.connectLimit) {
        phaseTimer.start(*request.connectLimit);
        QObject::connect(reply.data(), &QNetworkReply::requestSent, &phaseTimer, awaitHead);
    } else {
        awaitHead();
    }
    QObject::connect(reply.data(), &QNetworkReply::metaDataChanged, &phaseTimer, [&phaseTimer] { phaseTimer.stop(); });

    // A capped body is taken as it arrives, so Qt's buffer never holds more than a piece.
    auto tooLarge = std::make_shared<bool>(false);
    QByteArray cappedBody;
    if (request.maxBodyBytes) {
        const qint64 cap = *request.maxBodyBytes;
        reply->setReadBufferSize(256 * 1024);
        const auto refuse = [reply, tooLarge, &cappedBody] {
            *tooLarge = true;
            cappedBody = QByteArray();
            if (reply)
                reply->abort();
        };
        QObject::connect(reply.data(), &QNetworkReply::metaDataChanged, &phaseTimer, [reply, cap, refuse] {
            const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
            if (declared.isValid() && declared.toLongLong() > cap)
                refuse();
        });
        QObject::connect(reply.data(), &QNetworkReply::readyRead, &phaseTimer, [reply, cap, tooLarge, refuse, &cappedBody] {
            if (*tooLarge)
                return;
            cappedBody += reply->readAll();
            if (cappedBody.size() > cap)
                refuse();
        });
    }

    timer.start(request.limit);
    if (!reply->isFinished())
        co_await nextSignal(reply.data(), &QNetworkReply::finished);
    timer.stop();
    phaseTimer.stop();
    // The caller may drop the client, and with it the manager, as soon as it has the
    // answer: that must not happen inside the reply's own signal.
    co_await nextEventLoopTurn();

    // A client closed meanwhile took the reply with it.
    if (!reply)
        owned.release();
    if (*tooLarge) {
        TimedHttpOutcome refused = outcomeOf(TimedHttpOutcome::Kind::Failed);
        refused.error = QNetworkReply::OperationCanceledError;
        refused.errorText = QStringLiteral("The response body exceeds %1 bytes.").arg(*request.maxBodyBytes);
        refused.bodyTooLarge = true;
        co_return refused;
    }
    if (*timedOut)
        co_return outcomeOf(TimedHttpOutcome::Kind::TimedOut);
    if (!reply)
        co_return outcomeOf(TimedHttpOutcome::Kind::ClientClosed);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError && !(status.isValid() && isStatusError(error))) {
        TimedHttpOutcome failed = outcomeOf(TimedHttpOutcome::Kind::Failed);
        failed.error = error;
        failed.errorText = reply->errorString();
        co_return failed;
    }
    TimedHttpOutcome answer = outcomeOf(TimedHttpOutcome::Kind::Answered);
    answer.status = status.toInt();
    answer.contentType = reply->rawHeader("content-type");
    answer.body = request.maxBodyBytes ? cappedBody + reply->readAll() : reply->readAll();
    if (request.maxBodyBytes && answer.body.size() > *request.maxBodyBytes) {
        TimedHttpOutcome refused = outcomeOf(TimedHttpOutcome::Kind::Failed);
        refused.errorText = QStringLiteral("The response body exceeds %1 bytes.").arg(*request.maxBodyBytes);
        refused.bodyTooLarge = true;
        co_return refused;
    }
    co_return answer;
}
