/*
 * Decides whether an account edit may be sent, without any state or request of its own. Each check
 * returns the first refusal it meets, so the order of the tests decides which message the user
 * sees.
 */
#include "auth/account/account_edit_rules.h"

BioEdit checkBioEdit(const QString &text, const QString &startBio)
{
    const QString bio = text.trimmed();
    if (bio == startBio.trimmed())
        return BioEdit::Unchanged;
    // Exactly 200 passes. An emoji stored as a surrogate pair counts once, but one joined from
    // several code points counts each of them.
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

namespace {

// The password checks in their order; `length` is how the surface counts characters.
template <typename Length>
std::optional<QString> checkPasswordFields(const QString &code, const QString &password, const QString &confirmation,
                                           Length length, const QString &codeMessage)
{
    // The code is counted without surrounding spaces and not tested for digits; the password is
    // counted as typed, spaces included.
    if (length(code.trimmed()) != 6)
        return codeMessage;
    if (length(password) < 8)
        return QStringLiteral("密码至少需要 8 位。");
    if (confirmation != password)
        return QStringLiteral("两次输入的密码不一致。");
    return std::nullopt;
}

} // namespace

std::optional<QString> checkPasswordChange(const QString &code, const QString &password, const QString &confirmation)
{
    return checkPasswordFields(code, password, confirmation, [](const QString &text) { return text.toUcs4().size(); },
                               QStringLiteral("请输入 6 位验证码。"));
}

std::optional<QString> checkMobilePasswordChange(const QString &code, const QString &password,
                                                 const QString &confirmation)
{
    // Four emoji of one surrogate pair each make 8 units and pass here, while checkPasswordChange
    // counts 4 and refuses them.
    return checkPasswordFields(code, password, confirmation, [](const QString &text) { return text.size(); },
                               QStringLiteral("请输入 6 位邮箱验证码。"));
}

std::optional<QString> checkMobileUsername(const QString &text)
{
    const qsizetype length = text.trimmed().size();
    if (length < 2 || length > 32)
        return QStringLiteral("用户名需为 2-32 位字符。");
    return std::nullopt;
}
