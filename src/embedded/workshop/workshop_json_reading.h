#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// Lenient readers for the workshop's JSON records: a value of another JSON kind than
// expected counts as missing, so one odd field never drops a whole record.
namespace WorkshopJson {

using Json = nlohmann::ordered_json;

// The member, or a null value when the object lacks it (or is not an object).
const Json &member(const Json &object, const char *key);

// The text, or none when the value is not a JSON text.
std::optional<QString> text(const Json &value);
// The text, or fallback when the value is not a JSON text.
QString textOr(const Json &value, const QString &fallback);
// A JSON number truncated toward zero (limited to the 64-bit range), else fallback.
qint64 integerOr(const Json &value, qint64 fallback);
// True only for the JSON value true.
bool isTrue(const Json &value);
// Milliseconds since 1970-01-01 UTC as local time; the epoch when not a number.
QDateTime localTimeFromMillis(const Json &value);
// The value as text: a JSON text as it is, a number in decimal, null as the empty text,
// anything else in its JSON form.
QString textForm(const Json &value);

} // namespace WorkshopJson
