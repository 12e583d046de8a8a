#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <utility>

// One HTTP request whose exchange is bounded in time. It never throws: the outcome
// says what happened and each caller turns a failure into its own area's message.
struct TimedHttpRequest {
    enum class Limit {
        // The time limit bounds the whole exchange, body included (small documents).
        WholeExchange,
        // The limit bounds each silence: it starts again whenever bytes arrive, so a
        // large download on a slow but live link is not cut off.
        Idle,
    };

    QUrl url;
    QByteArray method = "GET";
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
    std::chrono::milliseconds limit{30000};
    Limit limitKind = Limit::WholeExchange;
    // Optional limits of the exchange's first phases, each ending it as TimedOut: until
    // the request has gone out (connecting included), then until the response head.
    std::optional<std::chrono::milliseconds> connectLimit;
    std::optional<std::chrono::milliseconds> headerLimit;
    // When set, a declared length above it ends the exchange before the body, and the
    // body is read as it arrives and dropped once its running total passes it: the
    // outcome is then Failed with bodyTooLarge.
    std::optional<qint64> maxBodyBytes;
    // When set, the exchange is aborted as soon as this object emits this signal (a
    // SIGNAL() text); the outcome is then Failed with QNetworkReply::OperationCanceledError.
    QPointer<QObject> abortSender;
    const char *abortSignal = nullptr;
};

struct TimedHttpOutcome {
    enum class Kind {
        // An HTTP answer arrived whole (any status, 4xx and 5xx included).
        Answered,
        // The time limit ran out first; the request was aborted.
        TimedOut,
        // The client was closed (destroyed) before or during the exchange.
        ClientClosed,
        // The exchange failed below HTTP (refused, unreachable, TLS, cut short).
        Failed,
    };

    Kind kind = Kind::Failed;
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    // For Failed: Qt's error and its text (for logs and for callers that name the cause).
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    // For Failed: the body passed the request's maxBodyBytes (declared or received).
    bool bodyTooLarge = false;

    bool answered() const { return kind == Kind::Answered; }
};

QCoro::Task<TimedHttpOutcome> sendTimedHttpRequest(QPointer<QNetworkAccessManager> http, TimedHttpRequest request);
