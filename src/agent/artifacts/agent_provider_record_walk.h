#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// Walks loosely structured provider output for records: every object (itself first,
// then its array and object members) down to depth 8, arrays element by element.
// The depth limit bounds the walk on deeply nested output.
namespace AgentProviderRecordWalk {

inline constexpr int kMaxDepth = 9;

template<typename OnObject>
void walk(const nlohmann::ordered_json &value, int depth, const OnObject &onObject)
{
    if (value.is_null() || depth >= kMaxDepth)
        return;
    if (value.is_array()) {
        for (const auto &element : value)
            walk(element, depth + 1, onObject);
        return;
    }
    if (!value.is_object())
        return;
    onObject(value);
    for (const auto &member : value)
        if (member.is_array() || member.is_object())
            walk(member, depth + 1, onObject);
}

// The provider output as JSON when it is an object or array text; none otherwise.
std::optional<nlohmann::ordered_json> parseOutput(const QString &output);

// The member's trimmed text when it is a string, else empty.
QString stringField(const nlohmann::ordered_json &object, const char *key);
// The first non-empty stringField of the keys, in order.
template<std::size_t N>
QString firstStringField(const nlohmann::ordered_json &object, const char *const (&keys)[N])
{
    for (const char *key : keys) {
        QString value = stringField(object, key);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

} // namespace AgentProviderRecordWalk
