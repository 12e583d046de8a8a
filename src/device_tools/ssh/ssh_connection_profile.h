#pragma once

#include <QString>
#include <chrono>
#include <optional>

enum class SshAuthenticationType { password, privateKey };

// What a connection is opened with.
struct SshConnectionProfile {
    QString host;
    int port = 22;
    QString username;
    SshAuthenticationType authType = SshAuthenticationType::password;
    QString password; // used exactly as given, never trimmed
    std::optional<QString> privateKeyPem;
    std::chrono::milliseconds connectTimeout{10000};

    // Throws SshConnectionException (without cause) for the first field that is unusable.
    void validate() const;
};
