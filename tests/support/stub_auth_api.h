#pragma once

#include "auth/client/auth_api.h"
#include "auth/client/auth_client_exception.h"

// An account client for tests that override only the operations they exercise;
// every other operation fails as an unreachable service would.
class StubAuthApi : public AuthApi {
public:
    QUrl baseUri() const override { return QUrl(QStringLiteral("https://account.orvexdeck.example:8443")); }

    QCoro::Task<AuthClientSession> login(QString, QString) override { throw unavailable(); }
    QCoro::Task<AuthClientSession> registerAccount(QString, QString, QString, QString) override { throw unavailable(); }
    QCoro::Task<> sendVerificationCode(QString) override { throw unavailable(); }
    QCoro::Task<> sendPasswordResetCode(QString) override { throw unavailable(); }
    QCoro::Task<> resetPassword(QString, QString, QString) override { throw unavailable(); }
    QCoro::Task<AuthClientSession> currentUser(QString) override { throw unavailable(); }
    QCoro::Task<AppUser> updateUsername(QString, QString) override { throw unavailable(); }
    QCoro::Task<AppUser> updateBio(QString, QString) override { throw unavailable(); }
    QCoro::Task<std::optional<PublicProfile>> publicProfile(QString, QString) override { throw unavailable(); }
    QCoro::Task<std::optional<QByteArray>> getAvatar(QString) override { throw unavailable(); }
    QCoro::Task<> setAvatar(QString, QByteArray) override { throw unavailable(); }
    QCoro::Task<std::vector<SavedDevice>> listDevices(QString, QString) override { throw unavailable(); }
    QCoro::Task<> saveDevice(QString, QString, QString, QString, QString, int, QString) override { throw unavailable(); }
    QCoro::Task<> deleteDevice(QString, QString, QString) override { throw unavailable(); }
    void close() override {}

protected:
    static AuthClientException unavailable()
    {
        return AuthClientException(QStringLiteral("无法连接账号服务：stub。请检查网络后重试。"),
                                   QStringLiteral("network_unreachable"));
    }
};
