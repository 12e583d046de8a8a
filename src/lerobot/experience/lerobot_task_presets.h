#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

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
// The warning beside an advanced preset ({title, message}), empty for the recommended
// task or a description of the user's own.
QVariantMap leRobotAdvancedTaskWarning(const LeRobotProfile &profile);
// The presets as the editor lists them: {id, title, detail, badge, recommended, selected}.
QVariantList leRobotTaskPresetOptions(const LeRobotProfile &profile);
// The task's name wherever it is shown: the trimmed description, or "未设置任务描述".
QString leRobotTaskDescriptionDisplayName(const LeRobotProfile &profile);
