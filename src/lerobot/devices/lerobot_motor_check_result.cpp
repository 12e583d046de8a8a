/*
 * Extracts the last success marker from an arm check's text and judges whether it fits the arm
 * asked for. Parsing accepts either role and any motor count, model or bus name, so a parsed
 * result still has to pass isValidFor.
 */
#include "lerobot/devices/lerobot_motor_check_result.h"

#include <QRegularExpression>

bool LeRobotMotorCheckResult::isValidFor(bool leader) const
{
    return role == (leader ? QStringLiteral("leader") : QStringLiteral("follower")) && motorCount == 6
           && motorModel == QStringLiteral("qj47kd") && busClass == QStringLiteral("KelvadorMotorsBus");
}

std::optional<LeRobotMotorCheckResult> parseLeRobotMotorCheckResult(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral(
        "ORVEXDECK_ARM_CHECK_OK\\s+role=(leader|follower)\\s+motors=(\\d+)\\s+model=([A-Za-z0-9_.-]+)\\s+bus=([A-Za-z0-9_.-]+)"));
    QRegularExpressionMatch last;
    for (auto matches = marker.globalMatch(text); matches.hasNext();)
        last = matches.next();
    if (!last.hasMatch())
        return std::nullopt;
    bool ok = false;
    // A run of digits too long for 64 bits fails to convert and counts as no result.
    const qint64 count = last.captured(2).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return LeRobotMotorCheckResult{last.captured(1), count, last.captured(3), last.captured(4)};
}
