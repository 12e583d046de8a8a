#pragma once

#include "lerobot/experience/lerobot_calibration_step.h"
#include "lerobot/experience/lerobot_motor_step.h"
#include "lerobot/experience/lerobot_teleoperation_step.h"

// The three arm steps of the configuration, owned by the screen's state.
struct LeRobotArmSteps {
    LeRobotMotorStep *motors = nullptr;
    LeRobotCalibrationStep *calibration = nullptr;
    LeRobotTeleoperationStep *teleoperation = nullptr;
};

// Created as children of the state.
LeRobotArmSteps createLeRobotArmSteps(LeRobotExperienceState &state);
