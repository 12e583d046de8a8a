#pragma once

#include <QString>

// One flashable image of a board build: where it belongs in flash (-1 when the build did
// not say), the image file, and its role ("bootloader", "partition-table", "otadata",
// "app" or "unknown"). Kept in firmware records and handed to the flash flow.
struct AgentBuildArtifact {
    qint64 offset = -1;
    QString file;
    QString role;

    bool operator==(const AgentBuildArtifact &) const = default;
};
