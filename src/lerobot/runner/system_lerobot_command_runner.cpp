#include "lerobot/runner/system_lerobot_command_runner.h"

#include "lerobot/runner/system_lerobot_running_command.h"

SystemLeRobotCommandRunner::SystemLeRobotCommandRunner() : SystemLeRobotCommandRunner(Options{}) {}

SystemLeRobotCommandRunner::SystemLeRobotCommandRunner(Options options) : options_(std::move(options)) {}

std::shared_ptr<LeRobotRunningCommand> SystemLeRobotCommandRunner::start(const LeRobotCommandSpec &spec) const
{
    auto command = std::make_shared<SystemLeRobotRunningCommand>(spec, options_);
    // Started from the event loop, so that whoever holds the command can listen first.
    QMetaObject::invokeMethod(
        command.get(), [command] { command->begin(); }, Qt::QueuedConnection);
    return command;
}
