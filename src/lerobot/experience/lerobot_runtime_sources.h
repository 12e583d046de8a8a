#pragma once

#include <QString>

#include <optional>

// Where a LeRobot runtime can come from besides the remote manifest, as this process's
// environment sets them.
struct LeRobotRuntimeSources {
    std::optional<QString> installedRuntime; // ORVEXDECK_LEROBOT_RUNTIME
    std::optional<QString> packageFolder;    // ORVEXDECK_RUNTIME_BUNDLE

    static LeRobotRuntimeSources fromEnvironment();
    bool none() const { return !installedRuntime && !packageFolder; }
};

// What the runtime gate says when no package was found beside the application and the
// remote manifest has no host: what is wrong with the source that is set, or, with none
// set, which settings would give one.
QString leRobotMissingRuntimeSourceMessage(const LeRobotRuntimeSources &sources);
