#pragma once

#include "lerobot/commands/lerobot_command_spec.h"
#include "lerobot/runner/lerobot_running_command.h"

#include <qcoro/qcorotask.h>

#include <memory>

// Starts workflow tasks as child processes.
class LeRobotCommandRunner {
public:
    virtual ~LeRobotCommandRunner() = default;

    // Returns at once; the process starts on the next turn of the event loop, so a
    // listener connected right away hears every event. Never throws.
    virtual std::shared_ptr<LeRobotRunningCommand> start(const LeRobotCommandSpec &spec) const = 0;

    // start(spec), then its result.
    QCoro::Task<LeRobotCommandResult> run(LeRobotCommandSpec spec) const;
};
