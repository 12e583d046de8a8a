/*
 * Turns loosely typed JSON values into text and 64-bit integers. textOf walks lists and objects
 * recursively and leaves fractions to textOfDouble. lenientInteger tries truncatedNumber first and
 * sends whatever is not a JSON number through textOf to parseWholeNumber. The functions keep no
 * state between calls.
 */
#include "lerobot/profile/lerobot_json_values.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace LeRobotJsonValues {

namespace {

// Shortest round-trip digits of a double in the notation of the earlier writers:
// plain digits between 1e-7 and 1e21 (integral values keep ".0"), exponent otherwise.
QString textOfDouble(double value)
{
    // -0.0 compares equal to 0, so the sign bit has to tell the two apart.
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const bool negative = scientific.front() == '-';
    const std::size_t e = scientific.find('e');
    std::string digits = scientific.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(scientific.substr(e + 1));
    const int k = int(digits.size());
    // Example: 1234.5 is printed as 1.2345e+03, so digits is "12345", k is 5 and n is 4, which
    // puts the point after "1234".
    const int n = exponent + 1; // the decimal point sits after n digits

    std::string text;
    if (k <= n && n <= 21) {
        // 1500 has the digits "15" with n = 4: two zeros are added, giving "1500.0".
        text = digits + std::string(std::size_t(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        text = digits.substr(0, std::size_t(n)) + "." + digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        // 0.00012 has the digits "12" with n = -3, so three zeros go between the point and the
        // digits.
        text = "0." + std::string(std::size_t(-n), '0') + digits;
    } else {
        text = digits.substr(0, 1);
        if (k > 1)
            text += "." + digits.substr(1);
        // 1.5e-7 has n = -6 and lands here. The exponent is written without padding, as "1.5e-7"
        // and not "1.5e-07".
        text += (n - 1 < 0 ? "e-" : "e+") + std::to_string(std::abs(n - 1));
    }
    return QString::fromStdString(negative ? "-" + text : text);
}

qint64 truncate(double value)
{
    if (std::isnan(value))
        return 0;
    // The range is checked before the cast, because casting a double outside it is undefined. The
    // largest qint64 has no exact double and would round up to 2^63, so the upper bound is taken
    // from the lowest value, which is exact.
    constexpr double lowest = double(std::numeric_limits<qint64>::min());
    constexpr double beyond = -lowest; // 2^63, the first value above the range
    if (value <= lowest)
        return std::numeric_limits<qint64>::min();
    if (value >= beyond)
        return std::numeric_limits<qint64>::max();
    return qint64(std::trunc(value));
}

} // namespace

QString textOf(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return textOfDouble(value.get<double>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::array: {
        QStringList items;
        // Strings inside a list or object are not quoted, so the text cannot in general be parsed
        // back as JSON.
        for (const Json &item : value)
            items << textOf(item);
        return u'[' + items.join(QStringLiteral(", ")) + u']';
    }
    case Json::value_t::object: {
        QStringList items;
        for (const auto &[key, item] : value.items())
            items << QString::fromStdString(key) + QStringLiteral(": ") + textOf(item);
        return u'{' + items.join(QStringLiteral(", ")) + u'}';
    }
    default:
        return QStringLiteral("null");
    }
}

std::optional<qint64> parseWholeNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const qsizetype digitsFrom = (trimmed.front() == u'+' || trimmed.front() == u'-') ? 1 : 0;
    if (digitsFrom == trimmed.size())
        return std::nullopt;
    // Only ASCII digits may follow the sign, so "5.0", "1e3" and "0x10" give none. What is left
    // for toLongLong to reject is overflow.
    for (qsizetype i = digitsFrom; i < trimmed.size(); ++i)
        if (trimmed.at(i) < u'0' || trimmed.at(i) > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 number = trimmed.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

std::optional<qint64> truncatedNumber(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<qint64>();
    case Json::value_t::number_unsigned: {
        const quint64 number = value.get<quint64>();
        // Clamped, because a larger unsigned value would turn negative in the conversion.
        return number > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                      : qint64(number);
    }
    case Json::value_t::number_float:
        return truncate(value.get<double>());
    default:
        return std::nullopt;
    }
}

std::optional<qint64> lenientInteger(const Json &value)
{
    // Numbers go first so that 5.7 gives 5. The string "5.7" has no such path and gives none, as
    // do true and null.
    if (auto number = truncatedNumber(value))
        return number;
    return parseWholeNumber(textOf(value));
}

const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    // The pointer leads into object, so it must not outlive that element.
    return &*found;
}

} // namespace LeRobotJsonValues
