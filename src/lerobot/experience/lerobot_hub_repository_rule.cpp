/*
 * Accepts an owner/name pair and refuses the owner "local" in any letter case.
 */
#include "lerobot/experience/lerobot_hub_repository_rule.h"

#include <QRegularExpression>
#include <QStringList>

bool isLeRobotRemoteHubRepositoryId(const QString &text)
{
    static const QRegularExpression part(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    QStringList parts;
    // Blank pieces are dropped, so "/owner//name/" still counts as two parts.
    for (const QString &piece : text.trimmed().split(u'/'))
        if (!piece.trimmed().isEmpty())
            parts.append(piece);
    if (parts.size() != 2 || parts.first().trimmed().toLower() == QLatin1String("local"))
        return false;
    return part.match(parts[0]).hasMatch() && part.match(parts[1]).hasMatch();
}
