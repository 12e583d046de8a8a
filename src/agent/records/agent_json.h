#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// Reading rules shared by every agent record. The readers never throw: a wrong type
// or a missing key gives "absent", and each record decides what absent means.
namespace AgentJson {

using Json = nlohmann::ordered_json;

inline QString fromStd(const std::string &text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
inline std::string toStd(const QString &text) { return text.toStdString(); }

// The member, or nullptr when the value is not an object, the key is missing or
// the member is null (both count as absent).
const Json *member(const Json &object, const char *key);
// The member, or a null value when it is absent.
const Json &at(const Json &object, const char *key);

// The text form of a value: a string as it is, a number in decimal, true/false, any
// other non-null value as its JSON text; absent for null.
std::optional<QString> textForm(const Json &value);
std::optional<QString> textForm(const Json &object, const char *key);

// The text form, or empty when absent.
QString text(const Json &object, const char *key);
QString trimmedText(const Json &object, const char *key);

// True only for the JSON boolean true.
bool isTrue(const Json &object, const char *key);

// A number's integer part; any other present value's text form parsed as a decimal
// integer. Absent when the member is absent or the text is not an integer.
std::optional<qint64> integer(const Json &object, const char *key);

// The member when it is an object, else an empty object (a copy, never shared).
Json objectOr(const Json &object, const char *key);

// A string-list member: an array gives the text form of each element, a string is
// split at commas and line feeds. Pieces are trimmed; empty ones are dropped.
QStringList stringPieces(const Json &object, const char *key);

// JSON text that never throws: invalid UTF-8 is replaced.
std::string dump(const Json &value);

// A JSON string literal of the text, quotes included.
QString quoted(const QString &text);

} // namespace AgentJson
