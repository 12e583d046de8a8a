#pragma once

#include "auth/client/app_user.h"
#include "auth/client/auth_records.h"

#include <QByteArray>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

// The account service as every screen, shell and store reaches it. Operations raise
// AuthClientException on failure (and a decoding error for an answer that is not JSON
// or a record of the wrong shape). Texts are sent unchanged, without trimming.
class AuthApi {
public:
    virtual ~AuthApi() = default;

    // The base address every operation is sent to.
    virtual QUrl baseUri() const = 0;

    virtual QCoro::Task<AuthClientSession> login(QString account, QString password) = 0;
    // ("register" is a C++ keyword.)
    virtual QCoro::Task<AuthClientSession> registerAccount(QString email, QString username, QString password,
                                                           QString code) = 0;
    virtual QCoro::Task<> sendVerificationCode(QString email) = 0;
    virtual QCoro::Task<> sendPasswordResetCode(QString email) = 0;
    virtual QCoro::Task<> resetPassword(QString email, QString code, QString password) = 0;

    // The session for a stored bearer token (validates the token).
    virtual QCoro::Task<AuthClientSession> currentUser(QString token) = 0;
    virtual QCoro::Task<AppUser> updateUsername(QString token, QString username) = 0;
    virtual QCoro::Task<AppUser> updateBio(QString token, QString bio) = 0;
    virtual QCoro::Task<std::optional<PublicProfile>> publicProfile(QString token, QString username) = 0;
    virtual QCoro::Task<std::optional<QByteArray>> getAvatar(QString token) = 0;
    virtual QCoro::Task<> setAvatar(QString token, QByteArray png) = 0;

    virtual QCoro::Task<std::vector<SavedDevice>> listDevices(QString token, QString series) = 0;
    virtual QCoro::Task<> saveDevice(QString token, QString series, QString productType, QString serial,
                                     QString host, int port, QString username) = 0;
    virtual QCoro::Task<> deleteDevice(QString token, QString series, QString serial) = 0;

    // Releases the HTTP client; the owner calls it once when done.
    virtual void close() = 0;
};
