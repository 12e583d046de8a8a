#pragma once

#include "lerobot/commands/lerobot_command_builder.h"
#include "lerobot/devices/lerobot_camera_validator.h"
#include "lerobot/runner/lerobot_command_result.h"

#include <chrono>
#include <functional>
#include <optional>

// Runs the runtime's camera finder and compares the ids it finds with the configured
// ones (ids only: a camera that changed resolution still counts).
class SystemLeRobotCameraValidator : public LeRobotCameraValidator {
public:
    // Runs a program to completion with exactly the given environment (no shell).
    using Run = std::function<QCoro::Task<LeRobotCommandResult>(QString executable, QStringList arguments,
                                                                std::optional<QString> workingDirectory,
                                                                LeRobotEnvironment environment)>;

    explicit SystemLeRobotCameraValidator(LeRobotCommandBuilder commands, Run run = {});

    QCoro::Task<LeRobotCameraValidationResult> validate(QList<LeRobotCameraConfig> cameras) override;

    // The scan through the task runner. A scan still running after limit is ended with
    // its tree and fails: a hung finder must not block every arm task.
    static QCoro::Task<LeRobotCommandResult> defaultRun(QString executable, QStringList arguments,
                                                        std::optional<QString> workingDirectory,
                                                        LeRobotEnvironment environment,
                                                        std::chrono::milliseconds limit = std::chrono::seconds(90));

private:
    LeRobotCommandBuilder commands_;
    Run run_;
};
