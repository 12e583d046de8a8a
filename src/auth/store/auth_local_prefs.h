#pragma once

#include <QString>
#include <nlohmann/json.hpp>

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

    // Reads each key on its own: a missing, null or mistyped key keeps its default
    // and the others still count. A value that is not an object gives the default.
    static AuthLocalPrefs fromJson(const nlohmann::ordered_json &value);

    // All five keys in order, the token as null when there is none.
    nlohmann::ordered_json toJson() const;
    // The desktop file's form: without the password and the token.
    nlohmann::ordered_json toFileJson() const;
};
