#pragma once

#include "lerobot/paths/lerobot_runtime_paths.h"

#include <QList>
#include <QString>

#include <optional>

enum class LeRobotRuntimeCheckStatus { ready, missing, warning };

// One finding of the runtime inspection; only a missing one makes the runtime unusable.
struct LeRobotRuntimeCheck {
    QString id;
    QString title;
    LeRobotRuntimeCheckStatus status = LeRobotRuntimeCheckStatus::missing;
    QString detail;
    std::optional<QString> hint;
};

struct LeRobotRuntimeReport {
    LeRobotRuntimePaths paths;
    QList<LeRobotRuntimeCheck> checks;
    QString trainingDevice;
    std::optional<QString> runtimeVersion;

    bool ready() const;
    bool huggingFaceAuthenticated() const;
    const LeRobotRuntimeCheck *check(const QString &id) const;
};

// Which training device the runtime can use.
struct LeRobotTrainingCapabilities {
    QString device = QStringLiteral("cpu"); // "cuda", "mps" or "cpu"
    bool torchAvailable = false;
    bool smolVlaAvailable = false;
    bool probed = false; // false: the values are defaults
};
