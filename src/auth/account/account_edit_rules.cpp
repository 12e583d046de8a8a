#include "auth/account/account_edit_rules.h"

BioEdit checkBioEdit(const QString &text, const QString &startBio)
{
    const QString bio = text.trimmed();
    if (bio == startBio.trimmed())
        return BioEdit::Unchanged;
    if (bio.toUcs4().size() > kBioMaxCodePoints)
        return BioEdit::TooLong;
    return BioEdit::Send;
}

UsernameEdit checkUsernameEdit(const QString &text, const QString &shownName)
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return {QStringLiteral("请输入用户名。"), false};
    if (name == shownName.trimmed())
        return {std::nullopt, true};
    return {};
}

std::optional<QString> checkPasswordChange(const QString &code, const QString &password, const QString &confirmation)
{
    if (code.trimmed().toUcs4().size() != 6)
        return QStringLiteral("请输入 6 位验证码。");
    if (password.toUcs4().size() < 8)
        return QStringLiteral("密码至少需要 8 位。");
    if (confirmation != password)
        return QStringLiteral("两次输入的密码不一致。");
    return std::nullopt;
}
