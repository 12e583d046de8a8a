/*
 * Parses and writes ISO 8601 times through a single count of microseconds since the epoch. Parsing
 * matches the text against one pattern, checks the ranges, then lets the C library turn the fields
 * into seconds, as UTC when a zone was given and by the system's zone rules otherwise. Writing
 * goes the other way, splitting the count into whole seconds and a fraction before formatting.
 */
#include "agent/records/agent_date_time.h"

#include <QRegularExpression>

#include <ctime>

namespace {

using std::chrono::microseconds;
using std::chrono::seconds;

constexpr qint64 kMicrosPerSecond = 1000000;

// Division rounding down instead of toward zero: -1 / 1000000 is 0 with remainder -1, so the
// quotient is lowered to -1.
qint64 floorDiv(qint64 value, qint64 divisor)
{
    qint64 quotient = value / divisor;
    if (value % divisor != 0 && (value < 0) != (divisor < 0))
        --quotient;
    return quotient;
}

bool validDate(int year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap only when divisible by 400, so February 29 is valid in 2000 but not
    // in 1900.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

} // namespace

AgentDateTime AgentDateTime::now()
{
    return AgentDateTime(std::chrono::time_point_cast<microseconds>(std::chrono::system_clock::now()), false);
}

AgentDateTime AgentDateTime::fromMicrosecondsSinceEpoch(qint64 micros, bool utc)
{
    return AgentDateTime(Microseconds(microseconds(micros)), utc);
}

std::optional<AgentDateTime> AgentDateTime::parseIso8601(const QString &text)
{
    // Groups: 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the whole zone, 9 its sign,
    // 10 and 11 the offset's hours and minutes. A zone can only follow a time.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Groups that did not take part are empty and count as 0, so a bare date means midnight.
    const auto number = [&](int group) { return match.capturedView(group).isEmpty() ? 0 : match.capturedView(group).toInt(); };
    const int year = number(1);
    const int month = number(2);
    const int day = number(3);
    const int hour = number(4);
    const int minute = number(5);
    const int second = number(6);
    if (!validDate(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Padding before cutting gives six digits for a fraction of whatever length: "5" becomes
    // 500000 and "1234567" becomes 123456, cut rather than rounded.
    const QString fraction = (match.captured(7) + QStringLiteral("000000")).left(6);
    const qint64 micros = fraction.toLongLong();

    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    qint64 epochSeconds = 0;
    const bool utc = !match.capturedView(8).isEmpty();
    if (utc) {
        epochSeconds = ::timegm(&fields);
        if (!match.capturedView(9).isEmpty()) {
            const qint64 offset = qint64(number(10)) * 3600 + qint64(number(11)) * 60;
            // The offset is how far the written time runs ahead of UTC, so it is subtracted:
            // 12:00+02:00 is 10:00 UTC. The offset itself is not kept.
            epochSeconds -= match.capturedView(9) == u"-" ? -offset : offset;
        }
    } else {
        fields.tm_isdst = -1; // let the zone rules decide
        epochSeconds = ::mktime(&fields);
    }
    return fromMicrosecondsSinceEpoch(epochSeconds * kMicrosPerSecond + micros, utc);
}

QString AgentDateTime::toIso8601() const
{
    const qint64 micros = microsecondsSinceEpoch();
    // Rounding down keeps the fraction between 0 and 999999 before 1970 too: -1 microsecond is
    // second -1 plus 999999, written as 23:59:59.999999 in UTC.
    const std::time_t epochSeconds = std::time_t(floorDiv(micros, kMicrosPerSecond));
    const qint64 fraction = micros - qint64(epochSeconds) * kMicrosPerSecond;
    std::tm fields{};
    if (utc_)
        ::gmtime_r(&epochSeconds, &fields);
    else
        ::localtime_r(&epochSeconds, &fields);
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%06lld%s", fields.tm_year + 1900, fields.tm_mon + 1,
                             fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec,
                             static_cast<long long>(fraction), utc_ ? "Z" : "");
}
