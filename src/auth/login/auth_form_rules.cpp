#include "auth/login/auth_form_rules.h"

#include "auth/login/auth_mode.h"

namespace {

bool authBlank(const QString &text) { return text.trimmed().isEmpty(); }

constexpr qsizetype kAuthMinimumPasswordLength = 8;

} // namespace

std::optional<QString> authFormProblem(int mode, const AuthFormTexts &texts)
{
    switch (mode) {
    case AuthMode::Login:
        if (authBlank(texts.account))
            return QStringLiteral("请输入邮箱或用户名。");
        if (texts.password.isEmpty())
            return QStringLiteral("请输入密码。");
        break;
    case AuthMode::Register:
        if (authBlank(texts.registerUsername))
            return QStringLiteral("请输入用户名。");
        if (authBlank(texts.registerEmail))
            return QStringLiteral("请输入邮箱。");
        if (authBlank(texts.registerCode))
            return QStringLiteral("请输入验证码。");
        if (texts.password.size() < kAuthMinimumPasswordLength)
            return QStringLiteral("密码至少需要 8 位。");
        break;
    case AuthMode::PasswordReset:
        if (authBlank(texts.resetEmail))
            return QStringLiteral("请输入注册邮箱。");
        if (authBlank(texts.resetCode))
            return QStringLiteral("请输入验证码。");
        if (texts.newPassword.size() < kAuthMinimumPasswordLength)
            return QStringLiteral("新密码至少需要 8 位。");
        break;
    }
    return std::nullopt;
}

bool authMessageReportsSuccess(const QString &text)
{
    return text.contains(QStringLiteral("已发送")) || text.contains(QStringLiteral("已重置"));
}
