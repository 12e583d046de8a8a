#pragma once

#include "lerobot/guidance/lerobot_permission_guidance.h"
#include "lerobot/inspection/lerobot_runtime_service.h"
#include "lerobot/paths/lerobot_runtime_paths.h"
#include "lerobot/paths/lerobot_workspace_paths.h"
#include "lerobot/runner/lerobot_probe_process.h"

#include <chrono>

struct SystemLeRobotRuntimeServiceOptions {
    std::chrono::milliseconds probeTimeout{90000}; // for one probe process
    LeRobotProbeRunner probe = runLeRobotProbe;
    LeRobotHostPlatform platform = currentLeRobotHostPlatform();
};

// Judges the runtime from its metadata file, two short probes (its Python and its
// ffmpeg), the Hugging Face login and its scripts on disk; never runs a LeRobot command.
class SystemLeRobotRuntimeService : public LeRobotRuntimeService, public LeRobotTrainingCapabilityService {
public:
    SystemLeRobotRuntimeService(LeRobotRuntimePaths runtime, LeRobotWorkspacePaths workspace,
                                SystemLeRobotRuntimeServiceOptions options = {});

    // Only a file system error while testing a script for existence escapes.
    QCoro::Task<LeRobotRuntimeReport> inspect() override;
    // Never fails.
    QCoro::Task<LeRobotTrainingCapabilities> inspectTrainingCapabilities() override;

    // The capabilities a training probe's output gives; nothing when it holds no result.
    static std::optional<LeRobotTrainingCapabilities> decodeTrainingProbe(const LeRobotProbeResult &result);

private:
    QString hostDefaultDevice() const;
    bool huggingFaceAuthenticated() const;

    LeRobotRuntimePaths runtime_;
    LeRobotWorkspacePaths workspace_;
    SystemLeRobotRuntimeServiceOptions options_;
};
