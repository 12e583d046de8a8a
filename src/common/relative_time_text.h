#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The time since an instant as the hub and the session lists write it: "刚刚" (also for
// an instant in the future), "N 分钟前", "N 小时前", "N 天前" (days of 24 hours), and
// from 30 days on the instant's own date ("2024-03-07", in the time zone it carries).
QString relativeTimeText(const QDateTime &instant, const QDateTime &now);

// The same rule for times kept to the microsecond: the elapsed microseconds and the
// instant's date as read in its own time zone.
QString relativeTimeText(qint64 elapsedMicros, const QDate &instantDate);
