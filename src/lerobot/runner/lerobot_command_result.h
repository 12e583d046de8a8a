#pragma once

#include <QByteArray>
#include <QString>

// How a started task ended. A task ended by a signal reports minus the signal number.
// Both outputs are the sanitised text as the events carried it, kept as UTF-8: a
// training log runs to tens of megabytes, twice that as UTF-16, and is seldom read.
struct LeRobotCommandResult {
    int exitCode = 0;
    QByteArray standardOutputUtf8;
    QByteArray standardErrorUtf8;

    QString standardOutput() const { return QString::fromUtf8(standardOutputUtf8); }
    QString standardError() const { return QString::fromUtf8(standardErrorUtf8); }

    bool operator==(const LeRobotCommandResult &) const = default;
};

// One line of a task's log: a status message or a sanitised output chunk (which stream
// it came from is not told).
struct LeRobotCommandEvent {
    QString text;

    bool operator==(const LeRobotCommandEvent &) const = default;
};
