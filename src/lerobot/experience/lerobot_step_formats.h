#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <QString>

// Whole numbers with thousands commas ("1,500"); negatives read as 0.
QString leRobotFormatWholeNumber(qint64 value);
// Seconds as "45s", "2min", "2m 5s", "1h", "1h 30min".
QString leRobotFormatDuration(qint64 seconds);
// The last part of a repository id as a folder-safe lower-case slug ("soarm101" when
// nothing is left): "owner/My Dataset-01" gives "my_dataset_01".
QString leRobotDatasetSlug(const QString &repositoryId);
// The project's name as the pages show it: the first-experience project by its title,
// others by the last part of their repository id.
QString leRobotDatasetDisplayName(const LeRobotProfile &profile);
// The policy's kind in the pages' words: "视觉语言策略" for SmolVLA, "基础模仿" otherwise.
QString leRobotPolicyStrategyName(LeRobotPolicyType policy);
