/*
 * Converts log texts into numbers and numbers into the labels shown as progress. The parsers
 * return none when a text has the wrong shape or, where checked, does not fit the range, and the
 * clock parser builds on the integer parser. The functions keep no running state.
 */
#include "lerobot/output/lerobot_output_formats.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <cstdio>

std::optional<qint64> parseLeRobotInteger(const QString &text)
{
    // Checked first because the conversion alone would also accept surrounding spaces, as in "
    // 12".
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Fails on overflow, for example for 9223372036854775808, one above the largest qint64.
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<qint64> parseLeRobotCompactInteger(const QString &text)
{
    static const QRegularExpression compact(QStringLiteral("^([0-9.]+)([KMBTQ]?)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = compact.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    // "1.2.3" passes the pattern and is refused here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    double factor = 1;
    // A missing suffix becomes a space, so at(0) is not called on an empty string and the factor
    // stays 1.
    switch (match.captured(2).toUpper().isEmpty() ? u' ' : match.captured(2).toUpper().at(0).unicode()) {
    case u'K': factor = 1e3; break;
    case u'M': factor = 1e6; break;
    case u'B': factor = 1e9; break;
    case u'T': factor = 1e12; break;
    case u'Q': factor = 1e15; break;
    default: break;
    }
    const double scaled = std::round(value * factor);
    // Keeps the cast below within qint64: "9001Q" would be 9.001e18 and gives none.
    if (scaled > 9.0e18)
        return std::nullopt;
    return static_cast<qint64>(scaled);
}

std::optional<qint64> parseLeRobotClockSeconds(const QString &text)
{
    const QStringList parts = text.trimmed().split(u':');
    if (parts.size() != 2 && parts.size() != 3)
        return std::nullopt;
    qint64 seconds = 0;
    for (const QString &part : parts) {
        const auto value = parseLeRobotInteger(part);
        if (!value)
            return std::nullopt;
        // Works for two or three fields: "01:02:03" goes 1, 62, 3723.
        seconds = seconds * 60 + *value;
    }
    return seconds;
}

QString formatLeRobotDuration(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    // Seconds are dropped from one hour up: 3725 shows 1 hour and 2 minutes.
    if (hours > 0)
        return QString::number(hours) + QStringLiteral(" 小时 ") + QString::number(seconds % 3600 / 60)
               + QStringLiteral(" 分钟");
    if (seconds < 60)
        return QString::number(seconds) + QStringLiteral(" 秒");
    return QString::number(seconds / 60) + QStringLiteral(" 分钟 ") + QString::number(seconds % 60) + QStringLiteral(" 秒");
}

QString formatLeRobotBytes(qint64 bytes)
{
    static const char *const units[] = {"B", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    // Stops at TB, so larger values just grow in number.
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    const QString number = unit > 0 && value < 100 ? QString::number(value, 'f', 1) : QString::number(value, 'f', 0);
    return number + u' ' + QString::fromLatin1(units[unit]);
}

QString formatLeRobotFourDigits(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0.000");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3e", value);
    const QString scientific = QString::fromLatin1(buffer);
    const qsizetype e = scientific.indexOf(u'e');
    // The exponent is read after rounding: 9999.6 prints as "1.000e+04" and therefore takes the
    // exponent form.
    const int exponent = scientific.mid(e + 1).toInt();
    if (exponent < -6 || exponent >= 4) {
        const QString mantissa = scientific.left(e);
        return mantissa + u'e' + (exponent < 0 ? u'-' : u'+') + QString::number(std::abs(exponent));
    }
    // For 12 the exponent is 1, which leaves 2 decimals: "12.00".
    return QString::number(value, 'f', 3 - exponent);
}
