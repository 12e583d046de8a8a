/*
 * Pure text helpers that turn numbers, durations, repository ids and policy types into what the
 * pages show or use as folder names.
 */
#include "lerobot/experience/lerobot_step_formats.h"

#include <QRegularExpression>

#include <algorithm>

QString leRobotFormatWholeNumber(qint64 value)
{
    QString digits = QString::number(std::max<qint64>(value, 0));
    // Works from the right so that earlier commas do not move later positions: 1500000 has 7
    // digits, gets commas at 4 and then 1, and reads "1,500,000". Three digits or fewer start at 0
    // or below and get none.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return digits;
}

QString leRobotFormatDuration(qint64 seconds)
{
    if (seconds < 60)
        return QString::number(seconds) + u's';
    if (seconds < 3600)
        return seconds % 60 == 0 ? QString::number(seconds / 60) + QStringLiteral("min")
                                 : QString::number(seconds / 60) + QStringLiteral("m ") + QString::number(seconds % 60) + u's';
    // Leftover seconds are dropped from an hour on: 3659 gives 0 minutes and reads "1h".
    const qint64 minutes = (seconds % 3600) / 60;
    return minutes == 0 ? QString::number(seconds / 3600) + u'h'
                        : QString::number(seconds / 3600) + QStringLiteral("h ") + QString::number(minutes) + QStringLiteral("min");
}

QString leRobotDatasetSlug(const QString &repositoryId)
{
    QStringList parts;
    // Blank parts are skipped, so a trailing slash does not hide the name: "owner/name/" still
    // ends in "name".
    for (const QString &part : repositoryId.split(u'/'))
        if (!part.trimmed().isEmpty())
            parts.append(part);
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_]+"));
    const QString slug = (parts.isEmpty() ? QStringLiteral("soarm101") : parts.last()).replace(unsafe, QStringLiteral("_")).toLower();
    return slug.isEmpty() ? QStringLiteral("soarm101") : slug;
}

QString leRobotPolicyStrategyName(LeRobotPolicyType policy)
{
    return policy == LeRobotPolicyType::smolVla ? QStringLiteral("视觉语言策略") : QStringLiteral("基础模仿");
}

QString leRobotDatasetDisplayName(const LeRobotProfile &profile)
{
    const QString id = profile.datasetRepoId().trimmed();
    if (id.isEmpty())
        return QStringLiteral("未设置体验项目");
    if (id == QLatin1String("local/soarm101-first-experience"))
        return QStringLiteral("SO-ARM101 首次体验");
    const QStringList parts = id.split(u'/', Qt::SkipEmptyParts);
    // An id made only of slashes has no parts and is shown as it is.
    return parts.isEmpty() ? id : parts.last();
}
