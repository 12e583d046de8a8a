#pragma once

#include <QString>

enum class LeRobotDatasetDirectoryStatus { ready, incomplete, missing };

// Whether a local dataset folder is complete and how many episodes its metadata
// declares (0 unless ready).
struct LeRobotDatasetDirectoryInspection {
    LeRobotDatasetDirectoryStatus status = LeRobotDatasetDirectoryStatus::missing;
    qint64 totalEpisodes = 0;

    static const LeRobotDatasetDirectoryInspection kMissing;
    static const LeRobotDatasetDirectoryInspection kIncomplete;

    bool operator==(const LeRobotDatasetDirectoryInspection &) const = default;
};

// Looks at meta/info.json, meta/tasks.parquet and meta/episodes below folder, and
// reads the episode count from info.json. Synchronous and scan-free (it runs while a
// screen rebuilds); never throws. With requireEpisodes, a dataset without episodes is
// incomplete.
LeRobotDatasetDirectoryInspection inspectLeRobotDatasetDirectory(const QString &folder, bool requireEpisodes = true);
