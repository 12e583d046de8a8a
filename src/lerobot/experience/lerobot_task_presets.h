#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <QList>
#include <QString>

#include <optional>

// The tasks offered for a first experience, in the order shown; the first one is the
// recommended task, the others need more and more varied demonstrations.
struct LeRobotTaskPreset {
    QString id;
    QString title;
    QString taskDescription;
    bool recommended = false;
};

const QList<LeRobotTaskPreset> &leRobotTaskPresets();
// The preset whose description the profile's (trimmed) description is, if any.
std::optional<LeRobotTaskPreset> leRobotSelectedTaskPreset(const LeRobotProfile &profile);
// The profile with the preset's description; a blank dataset id gets the first
// experience's local dataset.
LeRobotProfile leRobotProfileWithTaskPreset(const LeRobotProfile &profile, const LeRobotTaskPreset &preset);
// The task's name wherever it is shown: the trimmed description, or "未设置任务描述".
QString leRobotTaskDescriptionDisplayName(const LeRobotProfile &profile);
