#pragma once

#include <QString>

#include <optional>

// The sign-in forms' eight texts as typed.
struct AuthFormTexts {
    QString account;
    QString password;
    QString registerUsername;
    QString registerEmail;
    QString registerCode;
    QString resetEmail;
    QString resetCode;
    QString newPassword;
};

// The phone's checks before a request: the first rule of the mode's form (AuthMode) that
// the texts break, as its message; none when every rule passes. Names, e-mails and codes
// must not be blank; passwords are not trimmed, and a new one needs at least 8 UTF-16
// code units. The service judges everything else.
std::optional<QString> authFormProblem(int mode, const AuthFormTexts &texts);

// Whether a status text reports something done (a code sent, a password reset): those
// are shown in green, every other text in red.
bool authMessageReportsSuccess(const QString &text);
