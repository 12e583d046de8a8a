#pragma once

#include "common/cancel_signal.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

// One POST to a model service.
struct AgentModelHttpRequest {
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// A whole answer: any status, the body read to its end.
struct AgentModelHttpAnswer {
    int status = 0;
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status < 300; }
};

// A streamed answer whose status and headers have arrived; the body is still coming.
// Destroying it abandons the request.
class AgentModelStreamResponse {
public:
    explicit AgentModelStreamResponse(QNetworkReply *reply);
    ~AgentModelStreamResponse();
    AgentModelStreamResponse(const AgentModelStreamResponse &) = delete;
    AgentModelStreamResponse &operator=(const AgentModelStreamResponse &) = delete;

    int status() const { return status_; }
    bool isSuccess() const { return status_ >= 200 && status_ < 300; }
    QByteArray header(const QByteArray &name) const;
    bool isEventStream() const;
    // Null once the client that sent it was closed.
    QNetworkReply *reply() const { return reply_.data(); }

private:
    QPointer<QNetworkReply> reply_;
    int status_ = 0;
};

// Transport steps shared by the three protocols. Failures are AgentModelException with
// the fixed texts (time-out, connection), AgentModelCancelled, or AgentModelStreamException.
namespace AgentModelHttpExchange {

// Bounds of a whole body read after the headers of a streamed request (an answer that
// is not an event stream, an error body): generous for a whole answer with images.
inline constexpr qsizetype kMaxWholeBodyBytes = 64 * 1024 * 1024;

// POST and read the whole answer within the time-out. With a cancel signal the
// exchange races it and is abandoned when the signal wins.
QCoro::Task<AgentModelHttpAnswer> post(QPointer<QNetworkAccessManager> http, AgentModelHttpRequest request,
                                       std::shared_ptr<CancelSignal> cancelSignal,
                                       std::chrono::milliseconds timeout);

// POST and wait (within the time-out) for the status and headers only. The cancel
// signal is not consulted here: the reader looks at it first thing.
QCoro::Task<std::unique_ptr<AgentModelStreamResponse>> open(QPointer<QNetworkAccessManager> http,
                                                            AgentModelHttpRequest request,
                                                            std::chrono::milliseconds timeout);

// Reads the rest of a streamed answer as one body, at most kMaxWholeBodyBytes and
// within the time-out, ending early when the cancel signal fires.
QCoro::Task<QByteArray> readWholeBody(AgentModelStreamResponse *response,
                                      std::shared_ptr<CancelSignal> cancelSignal,
                                      std::chrono::milliseconds timeout,
                                      qsizetype maxBytes = kMaxWholeBodyBytes);

// The failure the stream's transport reported, as the session must see it.
[[noreturn]] void throwStreamFailure(QNetworkReply::NetworkError error, const QString &errorText);

} // namespace AgentModelHttpExchange
