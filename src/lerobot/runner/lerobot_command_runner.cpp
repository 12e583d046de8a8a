/*
 * Starts a command and awaits its result in one coroutine.
 */
#include "lerobot/runner/lerobot_command_runner.h"

QCoro::Task<LeRobotCommandResult> LeRobotCommandRunner::run(LeRobotCommandSpec spec) const
{
    // Kept in the coroutine frame, so this reference lasts through the wait.
    const std::shared_ptr<LeRobotRunningCommand> command = start(spec);
    auto outcome = command->result();
    co_return co_await outcome;
}
