#pragma once

#include "common/orvex_exception.h"

#include <optional>

// The failure of every account-service operation. The code is a network code
// ("network_timeout", "network_unreachable", "network_tls", "network_error",
// "network_insecure"), "profiles_unsupported", or the service's own error code.
class AuthClientException : public OrvexException {
public:
    AuthClientException(QString message, std::optional<QString> code = std::nullopt);

    const std::optional<QString> &code() const { return code_; }

    QString className() const override;
    // "AuthClientException(code, message)", the word null when there is no code.
    QString toString() const override;

private:
    std::optional<QString> code_;
};
