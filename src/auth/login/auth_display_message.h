#pragma once

#include "auth/client/auth_client_exception.h"

#include <QString>

// The text the account screens show for a failed account request: the service's
// generic failures collapse into one calm sentence, everything else (network
// messages, the service's own explanations) is shown as it comes.
QString authDisplayMessage(const AuthClientException &error);

// The sentence shown for failures that are not account-service errors at all.
inline constexpr const char16_t *kAuthServiceUnavailableMessage = u"账号服务暂时不可用，请稍后重试。";
