/*
 * Turns raw preview numbers and camera keys into the short texts shown beside the picture, with a
 * fallback for absent data.
 */
#include "lerobot/experience/lerobot_episode_preview_format.h"

#include <algorithm>
#include <cmath>

QString leRobotPreviewValue(const QList<double> &values, qsizetype index)
{
    if (index < 0 || index >= values.size())
        return QStringLiteral("-");
    const double value = values.at(index);
    // The limit is tested before rounding: -123.46 gives "-123.5", 12.5 gives "12.50", and 99.999
    // still gets two decimals as "100.00".
    return QString::number(value, 'f', std::abs(value) >= 100 ? 1 : 2);
}

QString leRobotPreviewTime(qint64 milliseconds)
{
    // Negative times count as 0 and part seconds are cut: 125900 ms is 125 s, shown as "2:05".
    const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
    return QString::number(seconds / 60) + u':' + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString leRobotDatasetCameraLabel(const QString &key)
{
    const QString lower = key.toLower();
    // The first match wins, so a key with both "front" and "wrist" gets the front label.
    if (lower.contains(QLatin1String("front")))
        return QStringLiteral("环境相机");
    if (lower.contains(QLatin1String("wrist")))
        return QStringLiteral("从臂相机");
    const QString last = key.section(u'.', -1);
    return last.trimmed().isEmpty() ? QStringLiteral("摄像机") : last;
}

QStringList leRobotPreviewJointNames(qsizetype stateCount, qsizetype actionCount)
{
    static const QStringList joints{QStringLiteral("底座"),   QStringLiteral("肩部"),   QStringLiteral("肘部"),
                                    QStringLiteral("腕俯仰"), QStringLiteral("腕旋转"), QStringLiteral("夹爪")};
    // 7 states and 6 actions give 7 rows, the last named "通道 7"; 12 states stop at 8.
    const qsizetype rows = std::min<qsizetype>(8, std::max({stateCount, actionCount, qsizetype(6)}));
    QStringList names;
    for (qsizetype row = 0; row < rows; ++row)
        names.append(row < joints.size() ? joints.at(row) : QStringLiteral("通道 ") + QString::number(row + 1));
    return names;
}
