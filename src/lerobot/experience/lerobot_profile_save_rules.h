#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <QString>

#include <optional>

// What the screen's one save operation makes of a new profile: the flags and results the
// change invalidates cleared, or a refusal when the change would disturb a running task.
struct LeRobotProfileSaveOutcome {
    LeRobotProfile profile;                 // the profile to keep (the old one when refused)
    std::optional<QString> refusal;         // the status message of a refused change
    bool switchesToSmolVla = false;         // the policy becomes SmolVLA
    bool evaluationDestinationChanged = false;
    // The kept profile is not teleoperation-verified: the ticked teleoperation checks go.
    bool clearsTeleoperationChecks = false;
};

// runningCommandId: the id of the running command's spec, none when nothing runs.
LeRobotProfileSaveOutcome applyLeRobotProfileSaveRules(const LeRobotProfile &old, const LeRobotProfile &next,
                                                       const std::optional<QString> &runningCommandId);
