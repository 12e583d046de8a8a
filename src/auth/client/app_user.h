#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The account's user record.
struct AppUser {
    QString id;
    QString email;
    QString username;
    QDateTime createdAt;
    QString bio;
};

// The signed-in session: bearer token, user, and the optional web-session address.
struct AuthClientSession {
    QString token;
    AppUser user;
    std::optional<QString> webSessionUrl;
};
