/*
 * Keeps variables in a plain list searched from the front, which preserves their order and holds
 * each name once.
 */
#include "lerobot/paths/lerobot_environment.h"

// Goes through set, so a name listed twice keeps its first place and takes its last value.
LeRobotEnvironment::LeRobotEnvironment(std::initializer_list<Entry> entries)
{
    for (const Entry &entry : entries)
        set(entry.first, entry.second);
}

void LeRobotEnvironment::set(const QString &name, const QString &value)
{
    for (Entry &entry : entries_) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    entries_.append({name, value});
}

std::optional<QString> LeRobotEnvironment::value(const QString &name) const
{
    for (const Entry &entry : entries_)
        if (entry.first == name)
            return entry.second;
    return std::nullopt;
}
