#pragma once

#include <QString>

#include <optional>

// Whether a folder is a usable trained policy; the message says what to do when not.
struct LeRobotPolicyArtifactReport {
    bool ready = false;
    std::optional<QString> message; // absent when ready

    bool operator==(const LeRobotPolicyArtifactReport &) const = default;
};

// Looks for config.json (a JSON object) and a non-empty model.safetensors in
// directory. Synchronous; never reads the weights.
LeRobotPolicyArtifactReport inspectLeRobotPolicyArtifacts(const QString &directory);
