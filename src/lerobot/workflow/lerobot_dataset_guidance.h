#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <QString>

// How far the recorded demonstrations go; the order index picks the screen's icon and tone.
enum class LeRobotDatasetGuidanceLevel { flowCheck, firstExperience, recommended };

struct LeRobotDatasetGuidance {
    LeRobotDatasetGuidanceLevel level = LeRobotDatasetGuidanceLevel::flowCheck;
    QString title;
    QString message;
    qint64 currentEpisodes = 0;
    qint64 targetEpisodes = 10; // the next goal: 10, then 50

    bool operator==(const LeRobotDatasetGuidance &) const = default;
};

// Advice on whether the recorded episodes (else the planned ones of a ready dataset)
// are enough: below 10 they only check the flow, from 50 they are the recommended start.
LeRobotDatasetGuidance buildLeRobotDatasetGuidance(const LeRobotProfile &profile);
