#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <QString>

// The checklist flags a failed task takes back, by the task's command id. Motors: a
// ".leader" task the leader's motor and calibration flags, a ".follower" task and the
// two evaluation tasks the follower's, anything else both arms'; calibration likewise
// with the calibration flags alone. The teleoperation check goes with either.
LeRobotProfileChanges leRobotMotorCheckInvalidation(const QString &commandId);
LeRobotProfileChanges leRobotCalibrationInvalidation(const QString &commandId);
