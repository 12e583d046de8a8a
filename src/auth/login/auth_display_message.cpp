#include "auth/login/auth_display_message.h"

QString authDisplayMessage(const AuthClientException &error)
{
    const auto &code = error.code();
    if (!code || *code == u"auth_unavailable" || *code == u"server_error" || *code == u"bad_request")
        return QString::fromUtf16(kAuthServiceUnavailableMessage);
    return error.message();
}
