/*
 * Creates the arm steps with the state as both their data source and their QObject parent, which
 * deletes them.
 */
#include "lerobot/experience/lerobot_arm_steps.h"

#include "lerobot/experience/lerobot_experience_state.h"

LeRobotArmSteps createLeRobotArmSteps(LeRobotExperienceState &state)
{
    return {new LeRobotMotorStep(state, &state), new LeRobotCalibrationStep(state, &state),
            new LeRobotTeleoperationStep(state, &state)};
}
