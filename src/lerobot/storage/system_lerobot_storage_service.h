#pragma once

#include "lerobot/paths/lerobot_runtime_paths.h"
#include "lerobot/runner/lerobot_probe_process.h"
#include "lerobot/storage/lerobot_storage_service.h"

#include <chrono>

// Measures free space with a short script run by the runtime's Python: the nearest
// existing folder of the target and its free bytes.
class SystemLeRobotStorageService : public LeRobotStorageService {
public:
    explicit SystemLeRobotStorageService(LeRobotRuntimePaths runtime,
                                         LeRobotProbeRunner runner = runLeRobotProbe,
                                         std::chrono::milliseconds limit = std::chrono::seconds(10));

    QCoro::Task<LeRobotStorageReport> inspect(QString path) override;

    // The report for the probe's output; the failure message when it holds no valid answer.
    static LeRobotStorageReport reportFromOutput(const QString &targetPath, const QString &output);

private:
    LeRobotRuntimePaths runtime_;
    LeRobotProbeRunner runner_;
    std::chrono::milliseconds limit_;
};
