#pragma once

#include "lerobot/paths/lerobot_host_context.h"
#include "lerobot/runner/lerobot_command_runner.h"
#include "lerobot/runner/lerobot_process_tree.h"

#include <QProcess>

#include <chrono>
#include <functional>

// Starts a prepared QProcess (program, arguments, folder and environment are set)
// before it returns: the runner then closes its copies of the output pipes.
using LeRobotProcessStarter = std::function<void(QProcess &process)>;

// The runner on local processes: no shell, only the task's built environment, each
// task in its own process group that dies with the application.
class SystemLeRobotCommandRunner : public LeRobotCommandRunner {
public:
    struct Options {
        LeRobotProcessStarter startProcess;      // default: QProcess::start
        LeRobotProcessTreeTerminator terminate;  // default: the ps walk with a 2 s grace
        // Quiet time after which a held tail (a possible secret's start, such as a
        // trailing "h") is shown anyway, so a prompt without a line break still arrives.
        std::chrono::milliseconds maskHoldRelease{500};
        std::function<LeRobotHostContext()> host; // default: LeRobotHostContext::current
    };

    SystemLeRobotCommandRunner();
    explicit SystemLeRobotCommandRunner(Options options);

    std::shared_ptr<LeRobotRunningCommand> start(const LeRobotCommandSpec &spec) const override;

private:
    Options options_;
};
