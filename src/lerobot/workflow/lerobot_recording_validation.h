#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <QString>

#include <optional>

// The first recording setting that would make a recording fail or misbehave, as a
// message the user can act on; none when the settings can record.
std::optional<QString> validateLeRobotRecordingProfile(const LeRobotProfile &profile);
