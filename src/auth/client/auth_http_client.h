#pragma once

#include "auth/client/auth_api.h"
#include "common/shared_outcome.h"

#include <QNetworkAccessManager>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// The account service base address: ORVEXDECK_AUTH_BASE_URL when set and not blank
// (trimmed), else the built-in HTTPS endpoint on port 8443.
QUrl authServerBaseUri();

// The HTTP client for the account service (and APIs on the same host): a direct
// client without any proxy for a loopback host, else the shared client whose proxy
// follows the standard proxy variables.
std::unique_ptr<QNetworkAccessManager> orvexApiHttpClient(const QUrl &baseUri);

// The account service over HTTP JSON. Each exchange (until the status and the whole
// body are in) is bounded by the time-out. The first of the five account operations
// that differ between the unified and the legacy API asks /api/health which family
// the service speaks; an answer that was received holds for the client's life, a
// probe that got no answer is repeated by the next call.
class AuthHttpClient : public QObject, public AuthApi {
    Q_OBJECT
public:
    AuthHttpClient(QUrl baseUri, std::unique_ptr<QNetworkAccessManager> http, std::chrono::milliseconds timeout,
                   QObject *parent = nullptr);
    ~AuthHttpClient() override;

    QUrl baseUri() const override { return baseUri_; }

    QCoro::Task<AuthClientSession> login(QString account, QString password) override;
    QCoro::Task<AuthClientSession> registerAccount(QString email, QString username, QString password,
                                                   QString code) override;
    QCoro::Task<> sendVerificationCode(QString email) override;
    QCoro::Task<> sendPasswordResetCode(QString email) override;
    QCoro::Task<> resetPassword(QString email, QString code, QString password) override;
    QCoro::Task<AuthClientSession> currentUser(QString token) override;
    QCoro::Task<AppUser> updateUsername(QString token, QString username) override;
    QCoro::Task<AppUser> updateBio(QString token, QString bio) override;
    QCoro::Task<std::optional<PublicProfile>> publicProfile(QString token, QString username) override;
    QCoro::Task<std::optional<QByteArray>> getAvatar(QString token) override;
    QCoro::Task<> setAvatar(QString token, QByteArray png) override;
    QCoro::Task<std::vector<SavedDevice>> listDevices(QString token, QString series) override;
    QCoro::Task<> saveDevice(QString token, QString series, QString productType, QString serial, QString host,
                             int port, QString username) override;
    QCoro::Task<> deleteDevice(QString token, QString series, QString serial) override;
    void close() override;

    // Whether the service speaks the unified account API (probing it on first use).
    QCoro::Task<bool> usesUnifiedAccount();

private:
    struct Request;
    enum class NotFound { Check, ProfilesUnsupported, GivesNone };

    QCoro::Task<std::optional<nlohmann::ordered_json>> send(Request request, NotFound notFound = NotFound::Check);
    QCoro::Task<nlohmann::ordered_json> sendAccountRequest(std::function<Request(bool unified)> build);
    QCoro::Task<> runProbe(std::shared_ptr<SharedOutcome<bool>> probe);

    QUrl baseUri_;
    std::unique_ptr<QNetworkAccessManager> http_;
    std::chrono::milliseconds timeout_;
    std::shared_ptr<SharedOutcome<bool>> probe_;
};
