#include "auth/client/iso_date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

QString IsoDateFormatError::className() const { return QStringLiteral("IsoDateFormatError"); }

QDateTime parseIsoDateTime(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        throw IsoDateFormatError(QStringLiteral("日期格式无效：") + text);

    auto number = [&](int group) { return match.captured(group).isEmpty() ? 0 : match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const int hour = number(4);
    const int minute = number(5);
    const int second = number(6);
    // Only milliseconds are kept; further digits of the fraction are dropped.
    const QString fraction = match.captured(7);
    const int millis = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
    const QTime time(hour, minute, second, millis);
    if (!date.isValid() || !time.isValid())
        throw IsoDateFormatError(QStringLiteral("日期不存在：") + text);

    if (match.captured(8).isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    QDateTime utc(date, time, Qt::UTC);
    if (!match.captured(9).isEmpty()) {
        const int offsetMinutes = number(10) * 60 + number(11);
        const int sign = match.captured(9) == QStringLiteral("-") ? -1 : 1;
        utc = utc.addSecs(-sign * offsetMinutes * 60);
    }
    return utc;
}

QString formatIsoDateTime(const QDateTime &value)
{
    if (value.timeSpec() == Qt::UTC || value.timeSpec() == Qt::OffsetFromUTC || value.timeSpec() == Qt::TimeZone)
        return value.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
    return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}
