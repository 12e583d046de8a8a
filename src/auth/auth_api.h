#pragma once

#include "auth/app_user.h"

#include <QByteArray>
#include <QUrl>
#include <qcoro/qcorotask.h>

// The account service as every screen, shell and store reaches it. Operations raise
// AuthClientException on failure.
class AuthApi {
public:
    virtual ~AuthApi() = default;

    // The base address every operation is sent to.
    virtual QUrl baseUri() const = 0;

    // The session for a stored bearer token (validates the token).
    virtual QCoro::Task<AuthClientSession> currentUser(QString token) = 0;

    // Releases the HTTP client; the owner calls it once when done.
    virtual void close() = 0;
};
