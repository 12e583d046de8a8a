#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <optional>

// How long a recording run takes and how many frames it writes. No field is negative.
struct LeRobotRecordingEstimate {
    qint64 episodeCount = 0;
    qint64 episodeSeconds = 0;
    qint64 resetCount = 0; // between episodes: one fewer than the episodes
    qint64 resetSeconds = 0;
    qint64 fps = 0;

    // Both saturate at the largest integer rather than overflow on absurd settings.
    qint64 recordedFrames() const;
    // Recording and the resets between episodes; the last reset, re-recorded episodes
    // and saving are not counted.
    qint64 estimatedElapsedSeconds() const;

    bool operator==(const LeRobotRecordingEstimate &) const = default;
};

// For episodeCount episodes, or the profile's planned number.
LeRobotRecordingEstimate buildLeRobotRecordingEstimate(const LeRobotProfile &profile,
                                                       std::optional<qint64> episodeCount = std::nullopt);
