/*
 * Words the time between two instants as a short Chinese phrase in the largest unit that fits;
 * from 30 days on it gives the date itself, zero-padded.
 */
#include "hub/relative_time_text.h"

QString relativeTimeText(const QDateTime &instant, const QDateTime &now)
{
    const qint64 elapsedMs = instant.msecsTo(now);
    const qint64 minutes = elapsedMs / 60'000;
    // An instant later than now gives a negative count and lands here too.
    if (minutes < 1)
        return QStringLiteral("刚刚");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" 分钟前");
    const qint64 hours = elapsedMs / 3'600'000;
    if (hours < 24)
        return QString::number(hours) + QStringLiteral(" 小时前");
    const qint64 days = elapsedMs / 86'400'000;
    if (days < 30)
        return QString::number(days) + QStringLiteral(" 天前");
    const QDate date = instant.date();
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}
