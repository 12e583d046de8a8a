#pragma once

#include <QString>

#include <optional>

enum class LeRobotFailureKind {
    serialPermission,
    serialUnavailable,
    cameraPermission,
    cameraUnavailable,
    calibrationMissing,
    repositoryAccess,
    policyRepositoryMissing,
    acceleratorOutOfMemory,
    outputDirectoryExists,
    modelStorage,
    storageExhausted,
    runtimeIncomplete,
    motorUnavailable,
    networkUnavailable,
};

// Why a task failed, in the user's words, and what to do about it.
struct LeRobotFailureHint {
    QString title;
    std::optional<QString> guidance;
    LeRobotFailureKind kind = LeRobotFailureKind::runtimeIncomplete;

    bool operator==(const LeRobotFailureHint &) const = default;
};
