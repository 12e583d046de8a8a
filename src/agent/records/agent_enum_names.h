#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// Enumerations the agent stores by name and shows with a label: one table per
// enumeration, in the order readers try the names.
template<typename Enum>
struct AgentEnumName {
    Enum value;
    const char16_t *name;
    const char16_t *label = u"";
    const char16_t *description = u"";
};

template<typename Enum, std::size_t N>
const AgentEnumName<Enum> &agentEnumEntry(const std::array<AgentEnumName<Enum>, N> &table, Enum value)
{
    for (const auto &entry : table)
        if (entry.value == value)
            return entry;
    return table.front();
}

// The exact name; anything else is none.
template<typename Enum, std::size_t N>
std::optional<Enum> agentEnumFromName(const std::array<AgentEnumName<Enum>, N> &table, QStringView name)
{
    for (const auto &entry : table)
        if (name == QStringView(entry.name))
            return entry.value;
    return std::nullopt;
}
