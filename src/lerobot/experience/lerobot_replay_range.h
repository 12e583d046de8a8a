#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <QString>
#include <optional>

class LeRobotExperienceState;

// Why the chosen episode cannot be replayed or previewed: it lies beyond the verified
// dataset. Nothing while the dataset is unverified or holds no episode.
std::optional<QString> leRobotReplayRangeIssue(const LeRobotProfile &profile);

// Pulls the chosen episode back into the dataset and says which one it is now.
void repairLeRobotReplaySelection(LeRobotExperienceState &state);
