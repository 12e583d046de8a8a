/*
 * Reads single values from parsed JSON without throwing on an unexpected kind. The readers chain:
 * member() yields a null value for anything absent, and the others turn that null into none, a
 * fallback, false or an empty text.
 */
#include "embedded/workshop/workshop_json_reading.h"

#include "auth/client/auth_records.h"

#include <cmath>
#include <limits>

namespace WorkshopJson {

const Json &member(const Json &object, const char *key)
{
    // Static, so the returned reference stays valid; a reference to a found member lives only as
    // long as its object.
    static const Json absent;
    if (!object.is_object())
        return absent;
    const auto found = object.find(key);
    return found == object.end() ? absent : *found;
}

std::optional<QString> text(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return AuthRecords::jsonText(value);
}

QString textOr(const Json &value, const QString &fallback) { return text(value).value_or(fallback); }

qint64 integerOr(const Json &value, qint64 fallback)
{
    // Unsigned values above the signed maximum are held to it instead of turning negative.
    if (value.is_number_integer())
        return value.is_number_unsigned() ? qint64(std::min<std::uint64_t>(value.get<std::uint64_t>(),
                                                                           std::numeric_limits<qint64>::max()))
                                          : value.get<qint64>();
    if (!value.is_number_float())
        return fallback;
    // Casting a double outside the 64-bit range is undefined: limit it first.
    const double truncated = std::trunc(value.get<double>());
    // The constant is 2^63 as a double, one more than the largest qint64, so equality must be
    // caught too.
    if (truncated >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (truncated <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return qint64(truncated);
}

bool isTrue(const Json &value) { return value.is_boolean() && value.get<bool>(); }

QDateTime localTimeFromMillis(const Json &value)
{
    return QDateTime::fromMSecsSinceEpoch(integerOr(value, 0), Qt::LocalTime);
}

QString textForm(const Json &value)
{
    if (value.is_string())
        return AuthRecords::jsonText(value);
    if (value.is_null())
        return QString();
    return QString::fromStdString(value.dump());
}

} // namespace WorkshopJson
