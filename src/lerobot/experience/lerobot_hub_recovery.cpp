/*
 * Maps three failure kinds to a card with a title, a message and the actions it offers, and
 * flattens that card into a map for the views. Other kinds, and an absent hint, give no card.
 */
#include "lerobot/experience/lerobot_hub_recovery.h"

std::optional<LeRobotHubRecovery> leRobotHubRecovery(const std::optional<LeRobotFailureHint> &hint)
{
    if (!hint)
        return std::nullopt;
    LeRobotHubRecovery card;
    switch (hint->kind) {
    case LeRobotFailureKind::policyRepositoryMissing:
        card = {QStringLiteral("补充策略仓库信息"), QStringLiteral("请填写 owner/name 格式的策略仓库 ID 后重试。"), false, true};
        break;
    case LeRobotFailureKind::networkUnavailable:
        card = {QStringLiteral("恢复 Hub 网络同步"), QStringLiteral("请检查网络和代理后重试，本地数据不会受到影响。"), false,
                false};
        break;
    case LeRobotFailureKind::repositoryAccess:
        card = {QStringLiteral("恢复 Hugging Face 访问"),
                QStringLiteral("请重新登录有权访问该仓库的 Hugging Face Token，并检查仓库地址。"), true, true};
        break;
    default:
        return std::nullopt;
    }
    // Guidance from the hint replaces only the message, while the title and offers stay; blank
    // guidance keeps the default text.
    if (hint->guidance && !hint->guidance->trimmed().isEmpty())
        card.message = *hint->guidance;
    return card;
}

QVariantMap leRobotHubRecoveryMap(const std::optional<LeRobotFailureHint> &hint)
{
    const std::optional<LeRobotHubRecovery> card = leRobotHubRecovery(hint);
    if (!card)
        return {};
    // A card exists only for a hint of one of the three kinds, so the hint can be dereferenced and
    // the last branch can only mean repositoryAccess. A kind added to the switch above needs its
    // own branch here.
    return {{QStringLiteral("title"), card->title},
            {QStringLiteral("message"), card->message},
            {QStringLiteral("offersLogin"), card->offersLogin},
            {QStringLiteral("offersPrimary"), card->offersPrimary},
            {QStringLiteral("kind"), hint->kind == LeRobotFailureKind::policyRepositoryMissing ? QStringLiteral("policyRepositoryMissing")
                                     : hint->kind == LeRobotFailureKind::networkUnavailable    ? QStringLiteral("networkUnavailable")
                                                                                               : QStringLiteral("repositoryAccess")}};
}
