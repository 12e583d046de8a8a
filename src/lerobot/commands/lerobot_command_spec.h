#pragma once

#include "lerobot/paths/lerobot_environment.h"

#include <QString>
#include <QStringList>

#include <optional>

// One workflow task: what to start, where and with which explicit variables. The id is
// compared literally by the progress tracker, the failure interpreter and the screen.
struct LeRobotCommandSpec {
    QString id;
    QString title;
    QString executable;
    QStringList arguments;
    std::optional<QString> workingDirectory;
    LeRobotEnvironment environment;

    bool operator==(const LeRobotCommandSpec &) const = default;
};
