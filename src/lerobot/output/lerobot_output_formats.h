#pragma once

#include <QString>

#include <optional>

// Number and time texts of the runtime's log lines and of the progress the user sees.

// "1.5K" is 1500; K, M, B, T and Q (any case) are powers of a thousand. None when the
// text is not such a number.
std::optional<qint64> parseLeRobotCompactInteger(const QString &text);

// "MM:SS" or "HH:MM:SS" in seconds; none for any other shape.
std::optional<qint64> parseLeRobotClockSeconds(const QString &text);

// "1 小时 2 分钟", "1 分钟 40 秒" or "59 秒".
QString formatLeRobotDuration(qint64 seconds);

// "512 B", "1.0 MB", "120 MB": binary units, one decimal below 100.
QString formatLeRobotBytes(qint64 bytes);

// The value with exactly four significant digits ("0.1235", "12.00"); exponent form
// for very large or very small values ("1.235e+6").
QString formatLeRobotFourDigits(double value);

// A whole number made only of ASCII digits (an optional sign allowed); none when it
// does not fit.
std::optional<qint64> parseLeRobotInteger(const QString &text);
