#pragma once

#include "auth/client/auth_client_exception.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <utility>

// One HTTP exchange with the account service and the reading of its answer.
namespace AuthHttpExchange {

struct Answer {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

using Headers = QList<std::pair<QByteArray, QByteArray>>;

// Sends one request and waits for the status and the complete body, at most
// timeout. Failures of the exchange raise AuthClientException with a network code;
// a plain-http address of a host that is not loopback is refused before sending.
QCoro::Task<Answer> send(QPointer<QNetworkAccessManager> http, QByteArray method, QUrl url, Headers headers,
                         std::optional<QByteArray> body, std::chrono::milliseconds timeout);

// The failure of an exchange whose client was closed before or while it ran.
AuthClientException closedClientFailure();

// The body as JSON, decoded by the character set its content type declares
// (application/json without one as UTF-8, anything else as ISO-8859-1). Throws the
// decoder's error for malformed UTF-8 or text that is not JSON.
nlohmann::ordered_json decodeJson(const Answer &answer);

// The shared response check: a JSON object with a 2xx status is the answer; a
// non-object raises the "unavailable" failure; an error object raises its message
// and code.
nlohmann::ordered_json checkResponse(const Answer &answer);

} // namespace AuthHttpExchange
