#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

// One HTTP exchange of the workshop client, read as a stream.
namespace WorkshopHttpExchange {

// A request fails when the connection is not up within `connect`, or when nothing
// moves (request sent, headers, body bytes, upload progress) for `idle`.
struct Limits {
    std::chrono::milliseconds connect{15000};
    std::chrono::milliseconds idle{30000};
};

using Headers = QList<std::pair<QByteArray, QByteArray>>;
// Called after every piece of the answer body: bytes so far, and the Content-Length
// when the server gave one of at least one byte.
using ChunkObserver = std::function<void(qint64 received, std::optional<qint64> total)>;

struct Request {
    QByteArray method;
    QUrl url;
    Headers headers;
    std::optional<QByteArray> body;
    // The answer is no longer read once its body (or its announced length) passes
    // this many bytes; negative: no limit.
    qint64 maxAnswerBytes = -1;
    ChunkObserver onChunk;
};

struct Answer {
    int status = 0;
    QByteArray body;
    // The body passed maxAnswerBytes; `body` is then incomplete.
    bool overLimit = false;
};

// Sends the request and reads the whole answer. Gives any HTTP answer (every status);
// fails with WorkshopNetworkException when no complete answer arrives, and with
// AuthClientException ("network_insecure") for an address other than https or
// plain http to this machine, since the bearer token would travel in clear.
QCoro::Task<Answer> send(QPointer<QNetworkAccessManager> http, Request request, Limits limits);

} // namespace WorkshopHttpExchange
