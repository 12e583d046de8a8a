#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// The constant texts of one member of a workflow enum: its member name (what the
// profile file stores), the value handed to the LeRobot tools and the label shown.
template<typename Enum>
struct LeRobotEnumEntry {
    Enum value;
    const char *name;
    const char *cliValue;
    const char *label;
};

template<typename Enum, std::size_t Count>
using LeRobotEnumTable = std::array<LeRobotEnumEntry<Enum>, Count>;

// Each enum header declares `leRobotEnumTableOf(Enum)`, returning its table in member
// order; the functions below then serve that enum.
template<typename Enum>
concept LeRobotTabledEnum = requires(Enum value) { leRobotEnumTableOf(value); };

template<LeRobotTabledEnum Enum>
const LeRobotEnumEntry<Enum> &leRobotEnumEntry(Enum value)
{
    const auto &table = leRobotEnumTableOf(value);
    for (const auto &entry : table)
        if (entry.value == value)
            return entry;
    return table.front();
}

// The name the profile file stores.
template<LeRobotTabledEnum Enum>
QString memberName(Enum value)
{
    return QString::fromUtf8(leRobotEnumEntry(value).name);
}

// The value handed to the LeRobot tools.
template<LeRobotTabledEnum Enum>
QString cliValue(Enum value)
{
    return QString::fromUtf8(leRobotEnumEntry(value).cliValue);
}

template<LeRobotTabledEnum Enum>
QString label(Enum value)
{
    return QString::fromUtf8(leRobotEnumEntry(value).label);
}

// The member whose name equals text exactly (case-sensitive), or none.
template<LeRobotTabledEnum Enum>
std::optional<Enum> leRobotEnumNamed(const QString &text)
{
    for (const auto &entry : leRobotEnumTableOf(Enum{}))
        if (text == QLatin1String(entry.name))
            return entry.value;
    return std::nullopt;
}
