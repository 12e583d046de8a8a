#pragma once

#include <QString>

#include <algorithm>
#include <optional>

enum class RuntimeInstallStage {
    checkingSpace,
    readingBundled,
    downloading,
    verifying,
    extracting,
    finalizing,
    checkingRuntime, // set by the screen while it inspects the new runtime
    paused,
    ready,
    failed,
};

// One event of an installation run.
struct RuntimeInstallProgress {
    RuntimeInstallStage stage = RuntimeInstallStage::checkingSpace;
    qint64 doneBytes = 0;
    qint64 totalBytes = 0;
    std::optional<QString> message; // the user message of a failed event

    double fraction() const
    {
        if (totalBytes < 1)
            return 0.0;
        return std::clamp(double(doneBytes) / double(totalBytes), 0.0, 1.0);
    }
};
