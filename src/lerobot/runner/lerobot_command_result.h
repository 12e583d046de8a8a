#pragma once

#include <QString>

// How a started task ended. A task ended by a signal reports minus the signal number.
// Both texts are the sanitised output as the events carried it.
struct LeRobotCommandResult {
    int exitCode = 0;
    QString standardOutput;
    QString standardError;

    bool operator==(const LeRobotCommandResult &) const = default;
};

// One line of a task's log: a status message or a sanitised output chunk (which stream
// it came from is not told).
struct LeRobotCommandEvent {
    QString text;

    bool operator==(const LeRobotCommandEvent &) const = default;
};
