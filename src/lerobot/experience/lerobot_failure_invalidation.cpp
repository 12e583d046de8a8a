/*
 * Turns the command id of a failed task into the profile flags that no longer hold, for one arm or
 * for both.
 */
#include "lerobot/experience/lerobot_failure_invalidation.h"

namespace {

bool actsOnTheFollowerAlone(const QString &commandId)
{
    return commandId == QLatin1String("evaluate.replay") || commandId == QLatin1String("evaluate.policy");
}

} // namespace

LeRobotProfileChanges leRobotMotorCheckInvalidation(const QString &commandId)
{
    LeRobotProfileChanges changes;
    changes.teleopVerified = false;
    const bool leader = commandId.endsWith(QLatin1String(".leader"));
    const bool follower = commandId.endsWith(QLatin1String(".follower")) || actsOnTheFollowerAlone(commandId);
    // Each arm's flags are cleared unless the id names the other arm, so an unrecognised id clears
    // both. With "evaluate.replay" follower is true and leader false, and only the follower's two
    // flags go.
    if (!follower) {
        changes.leaderMotorsConfigured = false;
        changes.leaderCalibrated = false;
    }
    if (!leader) {
        changes.followerMotorsConfigured = false;
        changes.followerCalibrated = false;
    }
    return changes;
}

LeRobotProfileChanges leRobotCalibrationInvalidation(const QString &commandId)
{
    LeRobotProfileChanges changes;
    changes.teleopVerified = false;
    // Whole ids are compared here, so another id that ends in ".leader" clears both calibrations.
    const bool leader = commandId == QLatin1String("calibrate.leader");
    const bool follower = commandId == QLatin1String("calibrate.follower") || actsOnTheFollowerAlone(commandId);
    if (!follower)
        changes.leaderCalibrated = false;
    if (!leader)
        changes.followerCalibrated = false;
    return changes;
}
