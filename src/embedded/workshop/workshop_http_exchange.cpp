/*
 * Runs one HTTP request from the address check to the finished answer. Signal handlers collect
 * status and body in a shared ReadState while the coroutine waits for the reply to finish; two
 * timers watch for a slow connection and for silence. The first reason to stop is recorded and an
 * abort is queued, which ends the wait. The coroutine then turns that reason into an exception or,
 * for an oversized body, into a partial answer.
 */
#include "embedded/workshop/workshop_http_exchange.h"

#include "auth/client/auth_client_exception.h"
#include "auth/client/auth_http_client.h"
#include "common/signal_await.h"
#include "network/web_address.h"
#include "embedded/workshop/workshop_network_exception.h"

#include <QNetworkReply>
#include <QTimer>

#include <exception>
#include <memory>

namespace WorkshopHttpExchange {

namespace {

// None means the reply ended by itself; any other value takes precedence over the network error
// that the abort leaves on the reply.
enum class Stop { None, ConnectTimeout, IdleTimeout, OverLimit, ObserverFailed };

// Shared by the handlers and the coroutine. total stays empty until headers announce a length, and
// observerFailure is set only together with ObserverFailed.
struct ReadState {
    Answer answer;
    std::optional<qint64> total;
    Stop stop = Stop::None;
    std::exception_ptr observerFailure;
};

// Qt reports an error for most HTTP statuses; such an answer is still an answer.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // These comparisons rely on the numeric order of Qt's error values. A 404 falls in the content
    // range and a 503 in the server range, while Qt reports a 400 as
    // ProtocolInvalidOperationError, outside both.
    const bool contentError = error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError;
    const bool serverError = error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError;
    return contentError || serverError || error == QNetworkReply::ProtocolInvalidOperationError;
}

bool isAllowedAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty())
        return false;
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

// Aborting from inside one of the reply's own signals would resume the awaiting
// coroutine there; the abort runs from the event loop instead.
void abortLater(const QPointer<QNetworkReply> &reply)
{
    // With the reply as context, the queued call is dropped if the reply is deleted first.
    QMetaObject::invokeMethod(
        reply.data(), [reply] {
            if (reply)
                reply->abort();
        },
        Qt::QueuedConnection);
}

WorkshopNetworkException closedClient()
{
    return WorkshopNetworkException(QStringLiteral("创意工坊连接已关闭，请重新打开后再试。"),
                                    QStringLiteral("the HTTP client is closed"));
}

} // namespace

QCoro::Task<Answer> send(QPointer<QNetworkAccessManager> http, Request request, Limits limits)
{
    // Checked before any request is made, so the token never leaves for a refused address.
    if (!isAllowedAddress(request.url)) {
        throw AuthClientException(
            QStringLiteral("创意工坊服务地址必须使用 HTTPS：明文连接只允许本机地址，以免登录凭据被窃取。"),
            QStringLiteral("network_insecure"));
    }
    if (!http)
        throw closedClient();

    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // The bearer token goes with every request: never follow a redirect to another host.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QPointer<QNetworkReply> reply = request.body ? http->sendCustomRequest(networkRequest, request.method, *request.body)
                                                 : http->sendCustomRequest(networkRequest, request.method);
    // Every way out of the coroutine schedules the deletion. It is deferred because the coroutine
    // may be resumed from within the reply's own finished signal.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(reply.data(),
                                                                   [](QNetworkReply *r) { r->deleteLater(); });

    auto state = std::make_shared<ReadState>();
    QTimer connectTimer;
    QTimer idleTimer;
    connectTimer.setSingleShot(true);
    idleTimer.setSingleShot(true);
    // Only the first reason counts: the abort is queued, so further signals can arrive before it
    // runs and must not replace the reason.
    const auto stopWith = [state, reply](Stop stop) {
        if (state->stop != Stop::None)
            return;
        state->stop = stop;
        abortLater(reply);
    };
    QObject::connect(&connectTimer, &QTimer::timeout, [stopWith] { stopWith(Stop::ConnectTimeout); });
    QObject::connect(&idleTimer, &QTimer::timeout, [stopWith] { stopWith(Stop::IdleTimeout); });
    // Any movement ends the connection phase for good and restarts the idle time. With the default
    // limits, a piece every 20 s keeps an exchange going, while 30 s of silence ends it.
    const auto moved = [&connectTimer, &idleTimer, idle = limits.idle] {
        connectTimer.stop();
        idleTimer.start(idle);
    };

    const qint64 maxBytes = request.maxAnswerBytes;
    const ChunkObserver observer = request.onChunk;
    // Takes what has arrived and reports it.
    const auto take = [state, reply, maxBytes, observer, stopWith]() {
        // Pieces that arrive between the decision to stop and the abort are ignored.
        if (state->stop != Stop::None || !reply)
            return;
        const QByteArray piece = reply->readAll();
        if (piece.isEmpty())
            return;
        state->answer.body += piece;
        // The limit itself is allowed: with a maximum of 100, a body of 100 bytes passes and 101
        // stops the exchange.
        if (maxBytes >= 0 && state->answer.body.size() > maxBytes) {
            stopWith(Stop::OverLimit);
            return;
        }
        if (!observer)
            return;
        // An exception must not travel through Qt's signal delivery, so it is stored here and
        // rethrown in the coroutine.
        try {
            observer(state->answer.body.size(), state->total);
        } catch (...) {
            state->observerFailure = std::current_exception();
            stopWith(Stop::ObserverFailed);
        }
    };
    const auto headersIn = [state, reply, maxBytes, stopWith, moved] {
        moved();
        if (!reply)
            return;
        state->answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        bool known = false;
        const qint64 announced = length.toLongLong(&known);
        // An announced length of 0 is treated like none, so observers never get a total of zero to
        // divide by.
        state->total = known && announced >= 1 ? std::optional<qint64>(announced) : std::nullopt;
        // An answer that announces too much is stopped before its body is collected.
        if (maxBytes >= 0 && known && announced > maxBytes)
            stopWith(Stop::OverLimit);
    };
    // idleTimer is the context of the reply's connections, so they end with the coroutine frame
    // whose timers the handlers use by reference.
    QObject::connect(reply.data(), &QNetworkReply::requestSent, &idleTimer, moved);
    QObject::connect(reply.data(), &QNetworkReply::uploadProgress, &idleTimer, [moved](qint64 sent, qint64) {
        // A report of zero bytes sent is no movement and must not end the connection time-out.
        if (sent > 0)
            moved();
    });
    QObject::connect(reply.data(), &QNetworkReply::metaDataChanged, &idleTimer, headersIn);
    QObject::connect(reply.data(), &QNetworkReply::readyRead, &idleTimer, [moved, take] {
        moved();
        take();
    });
    connectTimer.start(limits.connect);
    idleTimer.start(limits.idle);

    // A reply that has already finished would not signal again, and the wait would never end.
    if (!reply->isFinished())
        co_await nextSignal(reply.data(), &QNetworkReply::finished);
    connectTimer.stop();
    idleTimer.stop();
    if (!reply) {
        // The reply no longer exists, so the deleter must not run on its old address.
        owned.release(); // gone with its client
        throw closedClient();
    }
    if (state->stop == Stop::None)
        take(); // what came with the end of the answer

    // Must follow the last take(), which can itself set OverLimit or ObserverFailed, and precede
    // the look at reply->error(), which an abort also sets.
    switch (state->stop) {
    case Stop::ConnectTimeout:
        throw WorkshopNetworkException(QStringLiteral("连接创意工坊服务超时，请检查网络后重试。"),
                                       QStringLiteral("no connection within %1 ms").arg(limits.connect.count()));
    case Stop::IdleTimeout:
        throw WorkshopNetworkException(QStringLiteral("创意工坊服务长时间没有响应，请检查网络后重试。"),
                                       QStringLiteral("nothing received for %1 ms").arg(limits.idle.count()));
    case Stop::ObserverFailed:
        std::rethrow_exception(state->observerFailure);
    // Returned rather than thrown, so the caller can still tell a refusal from an oversized
    // success by the status.
    case Stop::OverLimit: {
        Answer partial = state->answer;
        partial.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        partial.overLimit = true;
        co_return partial;
    }
    case Stop::None:
        break;
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // A 404 goes through as an answer. An unknown host has no status, and a 200 whose connection
    // breaks midway has a status but no status error; both throw.
    if (error != QNetworkReply::NoError && !(status.isValid() && isStatusError(error)))
        throw WorkshopNetworkException(QStringLiteral("无法连接创意工坊服务，请检查网络后重试。"), reply->errorString());
    Answer answer = state->answer;
    answer.status = status.toInt();
    co_return answer;
}

} // namespace WorkshopHttpExchange
