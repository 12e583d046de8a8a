#pragma once

#include "lerobot/paths/lerobot_runtime_paths.h"
#include "lerobot/storage/lerobot_storage_service.h"

#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// What a finished probe process gave.
struct LeRobotProbeOutput {
    int exitCode = 0;
    QString standardOutput;
};

// Runs a program of the runtime with a time limit; nothing when it could not run or
// did not finish in time.
using LeRobotProbeProcessRunner = std::function<QCoro::Task<std::optional<LeRobotProbeOutput>>(
    QString executable, QStringList arguments, std::chrono::milliseconds limit)>;

// Runs the program with the task environment built for it (no parent environment, no
// shell) in a process group of its own; at the limit the whole tree is ended.
QCoro::Task<std::optional<LeRobotProbeOutput>> runLeRobotProbeProcess(QString executable, QStringList arguments,
                                                                      std::chrono::milliseconds limit);

// Measures free space with a short script run by the runtime's Python: the nearest
// existing folder of the target and its free bytes.
class SystemLeRobotStorageService : public LeRobotStorageService {
public:
    explicit SystemLeRobotStorageService(LeRobotRuntimePaths runtime,
                                         LeRobotProbeProcessRunner runner = runLeRobotProbeProcess,
                                         std::chrono::milliseconds limit = std::chrono::seconds(10));

    QCoro::Task<LeRobotStorageReport> inspect(QString path) override;

    // The report for the probe's output; the failure message when it holds no valid answer.
    static LeRobotStorageReport reportFromOutput(const QString &targetPath, const QString &output);

private:
    LeRobotRuntimePaths runtime_;
    LeRobotProbeProcessRunner runner_;
    std::chrono::milliseconds limit_;
};
