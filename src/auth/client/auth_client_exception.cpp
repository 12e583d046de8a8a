/*
 * Carries an account-service failure as a message plus an optional code, and prints both, with
 * null standing in for an absent code.
 */
#include "auth/client/auth_client_exception.h"

AuthClientException::AuthClientException(QString message, std::optional<QString> code)
    : OrvexException(std::move(message))
    , code_(std::move(code))
{
}

QString AuthClientException::className() const { return QStringLiteral("AuthClientException"); }

QString AuthClientException::toString() const
{
    return className() + u'(' + code_.value_or(QStringLiteral("null")) + QStringLiteral(", ") + message() + u')';
}
