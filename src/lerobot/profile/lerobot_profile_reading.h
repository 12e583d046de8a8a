#pragma once

#include "lerobot/profile/lerobot_json_values.h"

#include <QString>

#include <optional>

// The reading rules of the profile file. Each reader leaves the field at the value it
// holds (its default) when the member is absent or null.
namespace LeRobotProfileReading {

using Json = LeRobotJsonValues::Json;

// Any value by its text form, untrimmed.
void readText(const Json &object, const char *key, QString &field);

// The text form trimmed; blank or the retired value keeps the field's default.
void readMigratedText(const Json &object, const char *key, const QString &retired, QString &field);

// A JSON number, truncated toward zero; any other type throws
// LeRobotProfileFormatException naming keyPrefix + key.
void readNumber(const Json &object, const char *key, qint64 &field, const QString &keyPrefix = {});

// true only for the literal true.
bool readTrueOnly(const Json &object, const char *key);

// false only for the literal false.
bool readFalseOnly(const Json &object, const char *key);

// The member's text form when present, for enum names.
std::optional<QString> readName(const Json &object, const char *key);

} // namespace LeRobotProfileReading
