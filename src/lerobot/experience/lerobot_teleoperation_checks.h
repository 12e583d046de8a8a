#pragma once

#include <set>

// The movement checks the user ticks during a teleoperation run, in display order; the
// run can end as a verification only once all of them are ticked.
enum class LeRobotTeleoperationCheck { base, shoulderAndElbow, wrist, gripper, stability };

inline constexpr int leRobotTeleoperationCheckCount = 5;

using LeRobotTeleoperationChecks = std::set<LeRobotTeleoperationCheck>;
