/*
 * Tests the login first and the repository id second, so a malformed id goes unmentioned until the
 * user has logged in. Each outcome fills the same four keys.
 */
#include "lerobot/experience/lerobot_hub_status.h"

#include "lerobot/experience/lerobot_hub_repository_rule.h"

QVariantMap leRobotHubAuthenticationStatus(bool authenticated, const QString &repositoryId, const QString &fieldName)
{
    if (!authenticated)
        return {{QStringLiteral("title"), QStringLiteral("需要登录 Hugging Face")},
                {QStringLiteral("text"),
                 QStringLiteral("当前选择了上传。请先登录；Token 不会写入 OrvexDeck 数据库或任务日志。")},
                {QStringLiteral("tone"), QStringLiteral("warning")},
                {QStringLiteral("login"), true}};
    // The rule trims before it judges, so the text shows the trimmed id: " me/act " passes and is
    // shown as "me/act".
    if (isLeRobotRemoteHubRepositoryId(repositoryId))
        return {{QStringLiteral("title"), QStringLiteral("Hub 上传已准备")},
                {QStringLiteral("text"), QStringLiteral("将上传到 ") + repositoryId.trimmed()
                                             + QStringLiteral("，登录凭据只保存在当前电脑。")},
                {QStringLiteral("tone"), QStringLiteral("success")},
                {QStringLiteral("login"), false}};
    // An empty id ends here too, as does "local/act", whose owner is reserved for this computer.
    return {{QStringLiteral("title"), fieldName + QStringLiteral("格式不完整")},
            {QStringLiteral("text"), QStringLiteral("请填写 owner/name 格式的") + fieldName
                                         + QStringLiteral("，例如 your-account/soarm101-act。")},
            {QStringLiteral("tone"), QStringLiteral("warning")},
            {QStringLiteral("login"), false}};
}
