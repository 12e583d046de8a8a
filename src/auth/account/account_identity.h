#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// How the account surfaces name a user: the initial shown without a picture, the
// avatar cache key, the shortened account id and the sign-up date.
class AccountIdentity : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The first user-perceived character of the trimmed name, upper-cased; "?" when blank.
    Q_INVOKABLE static QString initialOf(const QString &name);
    // The e-mail when not empty, else the session token.
    Q_INVOKABLE static QString cacheKey(const QString &email, const QString &token);
    // Whole below 13 characters, else the first 8, "…" and the last 4.
    Q_INVOKABLE static QString shortId(const QString &id);
    // The local date as yyyy-MM-dd.
    Q_INVOKABLE static QString localDate(const QDateTime &time);
};
