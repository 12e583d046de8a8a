/*
 * Reads single members of the profile's JSON object, one function per reading rule. Each looks the
 * value up through member first, and an absent one leaves the field alone or gives the rule's
 * fallback.
 */
#include "lerobot/profile/lerobot_profile_reading.h"

#include "lerobot/profile/lerobot_profile_format_exception.h"

using namespace LeRobotJsonValues;

namespace LeRobotProfileReading {

void readText(const Json &object, const char *key, QString &field)
{
    if (const Json *value = member(object, key))
        field = textOf(*value);
}

// The retired text is compared after trimming, so it must be passed without outer spaces.
void readMigratedText(const Json &object, const char *key, const QString &retired, QString &field)
{
    const Json *value = member(object, key);
    if (!value)
        return;
    const QString text = textOf(*value).trimmed();
    if (!text.isEmpty() && text != retired)
        field = text;
}

void readNumber(const Json &object, const char *key, qint64 &field, const QString &keyPrefix)
{
    const Json *value = member(object, key);
    if (!value)
        return;
    const auto number = truncatedNumber(*value);
    // Thrown before the assignment, so the field keeps its value.
    if (!number)
        throw LeRobotProfileFormatException::notANumber(keyPrefix + QLatin1String(key));
    field = *number;
}

bool readTrueOnly(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

bool readFalseOnly(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    // The string "false" or the number 0 still gives true, as does an absent member.
    return !(value && value->is_boolean() && !value->get<bool>());
}

std::optional<QString> readName(const Json &object, const char *key)
{
    if (const Json *value = member(object, key))
        return textOf(*value);
    return std::nullopt;
}

} // namespace LeRobotProfileReading
