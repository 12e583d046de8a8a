#include "common/relative_time_text.h"

QString relativeTimeText(const QDateTime &instant, const QDateTime &now)
{
    return relativeTimeText(instant.msecsTo(now) * 1000, instant.date());
}

QString relativeTimeText(qint64 elapsedMicros, const QDate &instantDate)
{
    const qint64 minutes = elapsedMicros / 60'000'000;
    if (minutes < 1)
        return QStringLiteral("刚刚");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" 分钟前");
    const qint64 hours = elapsedMicros / 3'600'000'000;
    if (hours < 24)
        return QString::number(hours) + QStringLiteral(" 小时前");
    const qint64 days = elapsedMicros / 86'400'000'000;
    if (days < 30)
        return QString::number(days) + QStringLiteral(" 天前");
    return QStringLiteral("%1-%2-%3")
        .arg(instantDate.year())
        .arg(instantDate.month(), 2, 10, QLatin1Char('0'))
        .arg(instantDate.day(), 2, 10, QLatin1Char('0'));
}
