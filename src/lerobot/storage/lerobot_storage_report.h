#pragma once

#include <QString>

#include <optional>

// Free space where a dataset is about to be written: either the measured folder and its
// free bytes, or the message saying why there is no answer.
struct LeRobotStorageReport {
    QString targetPath; // as asked, trimmed
    std::optional<QString> probedPath;
    std::optional<qint64> availableBytes;
    std::optional<QString> message;

    // Whether the measured folder lies on the target's volume, so its free space is the
    // target's: the target must lie inside it (by whole path components), inside the
    // same /Volumes/<name> or on the same drive letter, and a removable-media parent
    // (/media/<user>, /run/media/<user>, /mnt) does not count for a target below it.
    bool probeTrustworthy() const;
};
