#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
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

// The record as views pass it around: a map of id, email, username, createdAt (a date
// and time) and bio.
QVariantMap appUserVariant(const AppUser &user);
// None unless the value is such a map.
std::optional<AppUser> appUserFromVariant(const QVariant &value);
