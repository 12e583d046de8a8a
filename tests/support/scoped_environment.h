/*
 * Each change first pushes the variable's earlier state onto a list, which the destructor walks
 * backwards.
 */
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>
#include <utility>

// Sets environment variables for one case and restores them afterwards, last set first.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    // None unsets the variable.
    void set(const char *name, const std::optional<QByteArray> &value)
    {
        saved_.append({name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt});
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // Backwards order matters for a name set twice: unset, then "x", then "y" records none and
        // "x", so "x" returns first and the unset state last.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }

private:
    // Only the name's pointer is kept, so it must outlive this object.
    QList<std::pair<const char *, std::optional<QByteArray>>> saved_;
};
