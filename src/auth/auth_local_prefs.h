#pragma once

#include <QString>
#include <optional>

// The stored login preferences: what the sign-in screen fills in and whether the
// user stays signed in.
struct AuthLocalPrefs {
    bool rememberMe = false;
    QString account;
    QString password;
    bool keepSignedIn = false;
    std::optional<QString> token;

    bool operator==(const AuthLocalPrefs &) const = default;
};
