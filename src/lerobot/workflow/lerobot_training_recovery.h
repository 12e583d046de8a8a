#pragma once

#include "lerobot/profile/lerobot_profile.h"
#include "lerobot/paths/lerobot_workspace_paths.h"

#include <QString>

#include <optional>

enum class LeRobotTrainingRecoveryStatus {
    none,       // no active training directory
    resumable,  // the last checkpoint is complete
    incomplete, // a directory is set, its last checkpoint is missing or incomplete
};

struct LeRobotTrainingRecovery {
    LeRobotTrainingRecoveryStatus status = LeRobotTrainingRecoveryStatus::none;
    std::optional<QString> trainingDirectory;   // resolved against the workspace; absent for none
    std::optional<QString> checkpointDirectory; // checkpoints/last/pretrained_model; only when resumable
    std::optional<QString> configPath;          // its train_config.json; only when resumable
    std::optional<qint64> step;                 // the saved step, when it reads as one

    static const LeRobotTrainingRecovery kNone;

    bool operator==(const LeRobotTrainingRecovery &) const = default;
};

// Whether the profile's active training directory holds a complete last checkpoint that
// a training run can resume from. Synchronous and scan-free (a dozen existence tests
// and two small JSON reads), so a screen can ask while it rebuilds.
LeRobotTrainingRecovery inspectLeRobotTrainingRecovery(const LeRobotProfile &profile,
                                                       const LeRobotWorkspacePaths &workspacePaths);
