#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <QString>

#include <optional>

// The first evaluation setting that would make a policy run fail or write into the
// training data; none when the run can start. The run records one episode without a
// reset into its own evaluation dataset, so the recording rules apply to that.
std::optional<QString> validateLeRobotEvaluationProfile(const LeRobotProfile &profile);
