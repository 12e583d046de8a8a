#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <QString>

#include <optional>

// The first training setting that would make a run fail or leave nothing to resume
// from, as a message the user can act on; none when training can start.
std::optional<QString> validateLeRobotTrainingProfile(const LeRobotProfile &profile);
