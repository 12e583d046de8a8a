#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// Tolerant readers for values of the LeRobot files and of the runtime's output.
// Stored profiles, dataset metadata and checkpoints come from several versions of the
// application and of the runtime, so a number may arrive as 5, 5.0 or "5".
namespace LeRobotJsonValues {

using Json = nlohmann::ordered_json;

// The value's text form as the profile's earlier writers produced it: a string as it
// is, 5 as "5", 5.0 as "5.0", null as "null", lists as "[a, b]" and objects as "{k: v}".
QString textOf(const Json &value);

// A whole decimal number in text, blanks around it allowed ("12", " -3 ", "+4");
// none for anything else, fractions and values beyond 64 bits included.
std::optional<qint64> parseWholeNumber(const QString &text);

// A JSON number truncated toward zero (clamped to 64 bits); none for other types.
std::optional<qint64> truncatedNumber(const Json &value);

// A JSON number truncated, or a value whose text form is a whole number.
std::optional<qint64> lenientInteger(const Json &value);

// The member of an object, or nullptr when the value is no object or the member is
// absent or null: every reader treats those alike.
const Json *member(const Json &object, const char *key);

} // namespace LeRobotJsonValues
