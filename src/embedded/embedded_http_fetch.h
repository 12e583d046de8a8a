#pragma once

#include "common/orvex_exception.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>

// Plain GET requests of the boards catalog's own HTTP client.
namespace EmbeddedHttpFetch {

// The exchange did not complete: network error, time-out, closed client, invalid address.
class FetchFailure : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

struct Answer {
    int status = 0;
    QByteArray body;
};

enum class Limit {
    // The time-out bounds the whole exchange, body included (small documents).
    WholeExchange,
    // The time-out bounds each silence: it starts again whenever bytes arrive, so a
    // large image on a slow but live link is not cut off.
    Idle,
};

// GET url without extra headers; gives the status and the whole body of any HTTP
// answer, or fails with FetchFailure.
QCoro::Task<Answer> get(QPointer<QNetworkAccessManager> http, QUrl url, std::chrono::milliseconds timeout, Limit limit);

} // namespace EmbeddedHttpFetch
