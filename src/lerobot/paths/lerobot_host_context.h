#pragma once

#include "lerobot/paths/lerobot_environment.h"

#include <QString>

#include <optional>

// What the LeRobot paths and task environments read of the running application:
// where its executable lies, its current folder and its environment. The application
// takes current(); tests hand in their own.
struct LeRobotHostContext {
    QString executablePath;   // absolute
    QString currentDirectory; // absolute
    LeRobotEnvironment environment;

    static LeRobotHostContext current();

    // The variable's value trimmed, or none when it is unset or blank.
    std::optional<QString> nonBlankVariable(const QString &name) const;

    // The first of ORVEXDECK_HOME, HOME and USERPROFILE that is set, else the current
    // folder: where the ".orvexdeck" working data lives.
    QString orvexHomeBase() const;
};
