#pragma once

#include "common/shared_outcome.h"
#include "lerobot/runner/lerobot_output_pump.h"
#include "lerobot/runner/lerobot_running_command.h"
#include "lerobot/runner/system_lerobot_command_runner.h"

#include <QProcess>

#include <memory>
#include <optional>

// A task on a local process: the start sequence, the decoded and sanitised output of
// both streams, stdin, the tree stop and the result.
class SystemLeRobotRunningCommand : public LeRobotRunningCommand,
                                    public std::enable_shared_from_this<SystemLeRobotRunningCommand> {
    Q_OBJECT
public:
    SystemLeRobotRunningCommand(LeRobotCommandSpec spec, SystemLeRobotCommandRunner::Options options);
    // A task still running when its holder lets go (or the application quits) is
    // ended with its whole tree.
    ~SystemLeRobotRunningCommand() override;

    // The start sequence; called once, from the event loop.
    void begin();

    QCoro::Task<LeRobotCommandResult> result() override;
    bool sendLine(const QString &text) override;
    QCoro::Task<> cancel() override;
    bool isClosed() const override { return closed_; }

private:
    void emitText(const QString &text);
    void deliverOutput();
    void emitPendingOutput();
    void complete();
    void onStarted();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    void fail(const QString &message);
    void close();
    void terminateNow();
    void startTermination();
    static QCoro::Task<> runTermination(std::shared_ptr<SystemLeRobotRunningCommand> self);

    LeRobotCommandSpec spec_;
    SystemLeRobotCommandRunner::Options options_;
    std::shared_ptr<SharedOutcome<LeRobotCommandResult>> outcome_ = std::make_shared<SharedOutcome<LeRobotCommandResult>>();
    std::shared_ptr<SharedOutcome<NoValue>> termination_;
    std::unique_ptr<QProcess> process_;
    std::unique_ptr<LeRobotOutputPump> pump_;
    qint64 pid_ = 0;
    // Set when the process has exited.
    std::optional<int> exitCode_;
    bool started_ = false;
    bool cancelled_ = false;
    bool stopMessageSent_ = false;
    bool closed_ = false;
    bool terminationRunning_ = false;
};
