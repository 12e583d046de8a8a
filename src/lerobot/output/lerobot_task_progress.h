#pragma once

#include <QString>

#include <optional>

enum class LeRobotTaskPhase { preparingModel, recording, resetting, saving, training, checkpointing, completed };

// One progress snapshot of a recording, evaluation, training or model task: the
// headline and explanation the pages show, and what has been done of how much.
struct LeRobotTaskProgress {
    LeRobotTaskPhase phase = LeRobotTaskPhase::recording;
    QString title;
    std::optional<QString> detail;
    std::optional<qint64> current; // episodes, steps or bytes, by task
    std::optional<qint64> total;
    std::optional<double> loss; // the last training loss seen

    // current / total within 0..1; none unless both are known and total is positive.
    std::optional<double> fraction() const;

    bool operator==(const LeRobotTaskProgress &) const = default;
};
