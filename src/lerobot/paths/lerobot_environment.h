#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Environment variables in the order they were set. Names are kept exactly as given
// (case-sensitive, as the operating system passes them); setting a name again
// replaces its value in place.
class LeRobotEnvironment {
public:
    using Entry = QPair<QString, QString>;

    LeRobotEnvironment() = default;
    LeRobotEnvironment(std::initializer_list<Entry> entries);

    void set(const QString &name, const QString &value);
    std::optional<QString> value(const QString &name) const;
    bool contains(const QString &name) const { return value(name).has_value(); }

    const QList<Entry> &entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }
    qsizetype size() const { return entries_.size(); }

    bool operator==(const LeRobotEnvironment &) const = default;

private:
    QList<Entry> entries_;
};
