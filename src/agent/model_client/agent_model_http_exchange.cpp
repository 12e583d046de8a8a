/*
 * Sends POST requests and waits for their answers in coroutines: post collects a whole answer,
 * open returns once a status has arrived, and readWholeBody then gathers an opened reply's body
 * under a size limit. The reply is owned by an OwnedReply or, after open, by the response object.
 * An ExchangeWait turns signals from the reply, the timer and the cancel signal into one recorded
 * Wake. After waiting, the code looks at that Wake first, then checks that the reply still exists,
 * and only then reads from it.
 */
#include "agent/model_client/agent_model_http_exchange.h"

#include "agent/model_client/agent_model_exception.h"
#include "agent/model_client/agent_model_messages.h"
#include "agent/model_client/agent_one_shot.h"
#include "common/signal_await.h"

#include <QNetworkRequest>
#include <QTimer>

namespace {

// Errors below HTTP; the others describe an HTTP status that did arrive.
bool isTransportError(QNetworkReply::NetworkError error)
{
    // This relies on the order of Qt's enum: connection and proxy errors lie below
    // ContentAccessDenied. The two protocol errors lie above it and are therefore named one by
    // one.
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        || error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool hasStatus(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// A reply this call owns: abandoned (aborted and freed later) when the call ends first.
class OwnedReply {
public:
    explicit OwnedReply(QNetworkReply *reply) : reply_(reply) {}
    ~OwnedReply() { abandon(reply_.data()); }
    OwnedReply(const OwnedReply &) = delete;
    OwnedReply &operator=(const OwnedReply &) = delete;

    QNetworkReply *get() const { return reply_.data(); }
    QNetworkReply *release()
    {
        QNetworkReply *reply = reply_.data();
        // Once cleared, the destructor finds null and leaves the reply running for its new owner.
        reply_.clear();
        return reply;
    }

    static void abandon(QNetworkReply *reply)
    {
        if (!reply)
            return;
        if (!reply->isFinished())
            reply->abort();
        // Deferred deletion keeps the object valid for any of its own signal handlers still on the
        // stack.
        reply->deleteLater();
    }

private:
    // The network manager is the reply's parent and may delete it first; the pointer then turns
    // null and abandon does nothing.
    QPointer<QNetworkReply> reply_;
};

QNetworkReply *send(QNetworkAccessManager *http, const AgentModelHttpRequest &request)
{
    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // Redirects of a POST would drop or replay the body; a model service answers directly.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return http->post(networkRequest, request.body);
}

enum class Wake { none, answered, timedOut, cancelled, tooLarge };

// One wait of an exchange, bounded in time: the first wake-up decides why it ended.
class ExchangeWait {
public:
    explicit ExchangeWait(std::chrono::milliseconds limit)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, &done_, [this] { settle(Wake::timedOut); });
        // The limit covers the whole wait from construction on; arriving data does not restart it.
        timer_.start(limit);
    }

    void settle(Wake why)
    {
        // The reason is stored before done_ settles, because settling wakes the coroutine that
        // reads it. Later wake-ups cannot overwrite it.
        if (!done_.isSettled())
            wake_ = why;
        done_.settle();
        timer_.stop();
    }
    // The reply's end (or its loss with a closed client) ends the wait.
    void wakeOnEnd(QNetworkReply *reply)
    {
        QObject::connect(reply, &QNetworkReply::finished, &done_, [this] { settle(Wake::answered); });
        QObject::connect(reply, &QObject::destroyed, &done_, [this] { settle(Wake::answered); });
    }
    void wakeOnCancel(CancelSignal *cancelSignal)
    {
        if (cancelSignal)
            QObject::connect(cancelSignal, &CancelSignal::firedNow, &done_, [this] { settle(Wake::cancelled); });
    }

    // Connections made with this context end with the wait.
    QObject *context() { return &done_; }
    AgentOneShot &done() { return done_; }
    Wake wake() const { return wake_; }

private:
    Wake wake_ = Wake::none;
    AgentOneShot done_;
    QTimer timer_;
};

[[noreturn]] void throwClientClosed()
{
    throw AgentModelException(AgentModelMessages::cannotConnect(QStringLiteral("客户端已关闭")));
}

} // namespace

// The status is copied at construction, so it stays known after the reply is gone, when header()
// can only return an empty array.
AgentModelStreamResponse::AgentModelStreamResponse(QNetworkReply *reply) : reply_(reply), status_(statusOf(reply)) {}

AgentModelStreamResponse::~AgentModelStreamResponse() { OwnedReply::abandon(reply_.data()); }

QByteArray AgentModelStreamResponse::header(const QByteArray &name) const
{
    return reply_ ? reply_->rawHeader(name) : QByteArray();
}

bool AgentModelStreamResponse::isEventStream() const
{
    // A substring test, since the header may carry parameters, as in "text/event-stream;
    // charset=utf-8".
    return header("content-type").toLower().contains("text/event-stream");
}

namespace AgentModelHttpExchange {

QCoro::Task<AgentModelHttpAnswer> post(QPointer<QNetworkAccessManager> http, AgentModelHttpRequest request,
                                       std::shared_ptr<CancelSignal> cancelSignal,
                                       std::chrono::milliseconds timeout)
{
    if (cancelSignal && cancelSignal->isFired())
        throw AgentModelCancelled();
    if (!http)
        throwClientClosed();
    OwnedReply reply(send(http.data(), request));
    // Declared after the reply, so it is destroyed first. Its connections are gone by the time
    // OwnedReply aborts an unfinished reply, and the finished signal of that abort reaches no dead
    // wait.
    ExchangeWait wait(timeout);
    wait.wakeOnEnd(reply.get());
    wait.wakeOnCancel(cancelSignal.get());
    // nextSignal waits for a signal still to come, so a wait that has already settled must skip
    // it.
    if (!wait.done().isSettled())
        co_await nextSignal(&wait.done(), &AgentOneShot::settledNow);
    const Wake wake = wait.wake();

    if (wake == Wake::cancelled)
        throw AgentModelCancelled();
    if (wake == Wake::timedOut)
        throw AgentModelException(AgentModelMessages::timedOut());
    QNetworkReply *answer = reply.get();
    // The reply's destruction also settles as answered, so null here means it was lost while
    // waiting.
    if (!answer)
        throwClientClosed();
    // A 404 sets a Qt error too, but it lies outside the transport range and has a status, so it
    // is returned as an ordinary answer for the caller to judge.
    if (isTransportError(answer->error()) || !hasStatus(answer))
        throw AgentModelException(AgentModelMessages::cannotConnect(answer->errorString()));
    AgentModelHttpAnswer result;
    result.status = statusOf(answer);
    result.body = answer->readAll();
    co_return result;
}

QCoro::Task<std::unique_ptr<AgentModelStreamResponse>> open(QPointer<QNetworkAccessManager> http,
                                                            AgentModelHttpRequest request,
                                                            std::chrono::milliseconds timeout)
{
    if (!http)
        throwClientClosed();
    OwnedReply reply(send(http.data(), request));
    ExchangeWait wait(timeout);
    wait.wakeOnEnd(reply.get());
    QNetworkReply *sent = reply.get();
    // Metadata can change before a status is known, so the handler checks for one. A reply that
    // ends without any is caught by wakeOnEnd.
    QObject::connect(sent, &QNetworkReply::metaDataChanged, wait.context(), [&wait, sent] {
        if (hasStatus(sent))
            wait.settle(Wake::answered);
    });
    if (!wait.done().isSettled())
        co_await nextSignal(&wait.done(), &AgentOneShot::settledNow);
    const Wake wake = wait.wake();

    if (wake == Wake::timedOut)
        throw AgentModelException(AgentModelMessages::timedOut());
    QNetworkReply *answer = reply.get();
    if (!answer)
        throwClientClosed();
    // A transport error counts here only if the reply has already finished. With a status and a
    // running reply, a later break is left to whoever reads the body.
    if (!hasStatus(answer) || (answer->isFinished() && isTransportError(answer->error())))
        throw AgentModelException(AgentModelMessages::cannotConnect(answer->errorString()));
    co_return std::make_unique<AgentModelStreamResponse>(reply.release());
}

QCoro::Task<QByteArray> readWholeBody(AgentModelStreamResponse *response,
                                      std::shared_ptr<CancelSignal> cancelSignal,
                                      std::chrono::milliseconds timeout, qsizetype maxBytes)
{
    if (cancelSignal && cancelSignal->isFired())
        throw AgentModelCancelled();
    QPointer<QNetworkReply> reply = response->reply();
    if (!reply)
        throwClientClosed();
    QByteArray body;
    ExchangeWait wait(timeout);
    const auto drain = [&] {
        if (!reply || wait.done().isSettled())
            return;
        // Asks for one byte more than still fits: with a limit of 10 and 8 bytes held it reads up
        // to 3, and an 11th byte proves the body too large without buffering the rest.
        body += reply->read(maxBytes + 1 - body.size());
        if (body.size() > maxBytes)
            wait.settle(Wake::tooLarge);
        else if (reply->isFinished() && reply->bytesAvailable() == 0)
            wait.settle(Wake::answered);
    };
    QObject::connect(reply.data(), &QNetworkReply::readyRead, wait.context(), drain);
    QObject::connect(reply.data(), &QNetworkReply::finished, wait.context(), drain);
    QObject::connect(reply.data(), &QObject::destroyed, wait.context(), [&wait] { wait.settle(Wake::answered); });
    wait.wakeOnCancel(cancelSignal.get());
    // Run once by hand, because data or the end may have arrived before the connections were made
    // and would send no further signal.
    drain();
    if (!wait.done().isSettled())
        co_await nextSignal(&wait.done(), &AgentOneShot::settledNow);
    const Wake wake = wait.wake();

    switch (wake) {
    case Wake::cancelled:
        throw AgentModelCancelled();
    case Wake::timedOut:
        throw AgentModelException(AgentModelMessages::timedOut());
    case Wake::tooLarge:
        throw AgentModelException(AgentModelMessages::bodyTooLarge());
    default:
        break;
    }
    if (!reply)
        throwClientClosed();
    // An HTTP error status passes and its body is returned; a broken transport discards the
    // partial body.
    if (isTransportError(reply->error()))
        throwStreamFailure(reply->error(), reply->errorString());
    co_return body;
}

void throwStreamFailure(QNetworkReply::NetworkError error, const QString &errorText)
{
    // A closed connection gets fixed English words in place of Qt's errorString, which can be
    // translated, so text matching on them keeps working.
    if (error == QNetworkReply::RemoteHostClosedError)
        throw AgentModelStreamException(AgentModelMessages::streamBroken(QStringLiteral("Connection closed while receiving data")));
    throw AgentModelStreamException(AgentModelMessages::streamBroken(errorText));
}

} // namespace AgentModelHttpExchange
