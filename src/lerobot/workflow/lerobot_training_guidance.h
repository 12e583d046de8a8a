#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <QString>

// The expected duration of a training run, for the train step.
struct LeRobotTrainingGuidance {
    QString title;   // the duration label
    QString message; // the label with a note that real time varies
    bool longRun = false; // above the policy's quick-experience step count

    bool operator==(const LeRobotTrainingGuidance &) const = default;
};

// device: the resolved training device, "cuda", "mps" or "cpu".
LeRobotTrainingGuidance buildLeRobotTrainingGuidance(const LeRobotProfile &profile, const QString &device);
