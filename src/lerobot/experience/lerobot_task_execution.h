#pragma once

#include "lerobot/commands/lerobot_command_spec.h"
#include "lerobot/experience/lerobot_task_log_model.h"
#include "lerobot/guidance/lerobot_permission_guidance.h"
#include "lerobot/output/lerobot_failure_hint.h"
#include "lerobot/output/lerobot_progress_tracker.h"
#include "lerobot/output/lerobot_prompt_hint.h"
#include "lerobot/output/lerobot_prompt_interpreter.h"
#include "lerobot/runner/lerobot_command_runner.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class LeRobotExperienceState;

// The screen's one workflow task at a time: starts it, streams its output into the log,
// the progress and the prompts, says how it ended, turns a failure into the way to fix
// it (a step to open, checklist flags to take back, the runtime repair) and carries the
// recovery cards' actions. Holds the task feedback the steps show until the next task or
// a navigation clears it.
class LeRobotTaskExecution : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the LeRobot experience state")

    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(bool commandRunning READ commandRunning NOTIFY activeChanged)
    Q_PROPERTY(QString title READ title NOTIFY activeChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY feedbackChanged)
    Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY feedbackChanged)
    Q_PROPERTY(QString promptLabel READ promptLabel NOTIFY feedbackChanged)
    Q_PROPERTY(bool canAnswerPrompt READ canAnswerPrompt NOTIFY feedbackChanged)
    Q_PROPERTY(LeRobotTaskLogModel *shownLog READ shownLog CONSTANT)
    Q_PROPERTY(QVariantMap serialRecovery READ serialRecovery NOTIFY feedbackChanged)

public:
    // Tasks start with the state's command runner; permission guidance follows platform.
    LeRobotTaskExecution(LeRobotExperienceState &state, LeRobotHostPlatform platform, QObject *parent = nullptr);
    ~LeRobotTaskExecution() override;

    // Runs spec as the screen's task: its result whatever the exit code (also after a
    // stop), or none when another task is active, it could not start or the screen closed.
    QCoro::Task<std::optional<LeRobotCommandResult>> run(LeRobotCommandSpec spec);
    // The stop control of every step; a stop already asked for is not asked again.
    QCoro::Task<> cancelRunningCommand();
    Q_INVOKABLE void cancel() { cancelRunningCommand(); }
    // Writes a recorder's or a policy run's own stop line, once per task; pressing stop
    // after it forces the end. Whether the line reached the task.
    bool requestGracefulStop(const QString &controlLine);
    bool gracefulStopRequested() const { return gracefulStopRequested_; }
    // The running recorder's phase changes so far (0 for other tasks).
    qint64 recorderPhaseChanges() const { return tracker_ ? tracker_->phaseChanges() : 0; }
    // A control line for the running task (a recorder's episode controls); whether the
    // task took it.
    bool sendControlLine(const QString &line);
    // Enter for the running task's prompt, when the prompt asks for a line.
    Q_INVOKABLE void answerPrompt();
    // The prompt's own line (secondary false) or its alternative answer (true), when the
    // running task's prompt carries it.
    Q_INVOKABLE void answerPromptLine(bool secondary);
    // Ends the running teleoperation as a verification: its end then counts as verified
    // whatever the exit code, and its output no longer makes prompts or progress.
    QCoro::Task<> stopAsTeleoperationVerification();
    // A teleoperation confirmed as verified and being stopped.
    bool teleoperationVerificationStopping() const
    {
        return teleopVerificationCommand_ && teleopVerificationCommand_ == runningCommand_;
    }
    // The screen closes: a running task is ended with its process tree, later results
    // change nothing.
    void dispose();

    // A task is active while a command runs or a free-space check before one is under way.
    bool active() const { return runningCommandId_.has_value() || storageCheckActive_; }
    // The free-space check that precedes a long write counts as a running task: the other
    // start buttons and the navigation wait for it.
    bool storageCheckActive() const { return storageCheckActive_; }
    void setStorageCheckActive(bool on);
    bool commandRunning() const { return runningCommand_ != nullptr; }
    // A process of the task with this id is running.
    bool isRunning(const QString &commandId) const { return commandRunning() && runningCommandId_ == commandId; }
    const std::optional<QString> &runningCommandId() const { return runningCommandId_; }
    // A running task's command id as the save guard sees it; set by run().
    void setRunningCommandId(std::optional<QString> id);
    QString title() const { return currentSpec_ ? currentSpec_->title : QString(); }

    QString statusMessage() const { return statusMessage_.value_or(QString()); }
    bool statusIsError() const { return statusIsError_; }
    const QStringList &logLines() const { return logLines_; }
    // Every line of the log, as the view draws it.
    LeRobotTaskLogModel *shownLog() { return &shownLog_; }
    const std::optional<LeRobotTaskProgress> &progress() const { return progress_; }
    const std::optional<LeRobotPromptHint> &promptHint() const { return promptHint_; }
    const std::optional<LeRobotFailureHint> &failureHint() const { return failureHint_; }
    QString promptLabel() const;
    bool canAnswerPrompt() const;

    // A status line (added to the log unless log is false).
    void setStatus(const QString &text, bool error, bool log = true);
    // The failure detail a later step adds under the status message.
    void appendFailureRecoveryDetail(const QString &detail);
    // A line of the log that leaves the status alone.
    void appendLogLine(const QString &line);
    // A step's own judgement of a task that exited cleanly (the arm check, a calibration
    // file) or a failure found after its task ended: the recovery cards follow it.
    void setFailureHint(std::optional<LeRobotFailureHint> hint);
    // Navigation while nothing runs: the last task's status, hints, progress and log go.
    void clearFeedback();
    // A repaired failure: its progress goes, the log stays.
    void clearProgress();

    // The serial recovery card for the current failure, or none.
    std::optional<LeRobotPermissionGuidance> serialRecoveryGuidance() const;
    // The card as the view reads it: empty without one.
    QVariantMap serialRecovery() const;
    LeRobotHostPlatform permissionPlatform() const { return platform_; }

    // The recovery cards' actions.
    Q_INVOKABLE void copyRecoveryCommand(const QString &command);
    Q_INVOKABLE void openRecoveryTerminal(const QString &command);
    Q_INVOKABLE void openSerialRecoverySettings();
    QCoro::Task<> openRecoverySettings(LeRobotPermissionGuidance guidance);
    QCoro::Task<> retrySerialRecovery();
    Q_INVOKABLE void retrySerialRecoveryNow() { retrySerialRecovery(); }

Q_SIGNALS:
    void activeChanged();
    void feedbackChanged();
    // A transient message for the screen's toast (tone: an OrvexToastTone value).
    void toastRequested(const QString &message, int tone);

private:
    void onEvent(const LeRobotRunningCommand *command, LeRobotProgressTracker &tracker,
                 LeRobotPromptAccumulator &prompts, const QString &text);
    // The result and error paths' common end: the fields of the ended task cleared.
    void endTask(const std::shared_ptr<LeRobotRunningCommand> &command);
    void cleanUp(const std::shared_ptr<LeRobotRunningCommand> &command, const LeRobotProgressTracker *tracker,
                 const QMetaObject::Connection &events);
    QCoro::Task<> recoverFromCommandFailure(LeRobotCommandSpec spec, LeRobotFailureHint hint);
    bool copyToClipboard(const QString &text) const;
    void appendLog(const QString &line);
    // The task's own output, whose chunks may cut a line.
    void appendOutput(const QString &text);
    // The view's log and the status a task's output changed, published at most every
    // 100 ms while output floods in; whether anything was published.
    void scheduleView();
    bool publishView();

    LeRobotExperienceState &state_;
    LeRobotHostPlatform platform_;
    bool disposed_ = false;

    std::shared_ptr<LeRobotRunningCommand> runningCommand_;
    std::optional<QString> runningCommandId_;
    bool storageCheckActive_ = false;
    QMetaObject::Connection events_;
    std::optional<LeRobotCommandSpec> currentSpec_;
    std::shared_ptr<LeRobotRunningCommand> stoppingCommand_;
    bool gracefulStopRequested_ = false;
    std::shared_ptr<LeRobotRunningCommand> teleopVerificationCommand_;
    LeRobotProgressTracker *tracker_ = nullptr; // the running task's

    std::optional<LeRobotTaskProgress> progress_;
    std::optional<LeRobotPromptHint> promptHint_;
    std::optional<LeRobotFailureHint> failureHint_;
    std::optional<QString> statusMessage_;
    bool statusIsError_ = false;
    QStringList logLines_;
    LeRobotTaskLogModel shownLog_;
    // A flood of output redraws the view a few times a second, not once per chunk.
    QTimer viewTimer_;
    bool logPending_ = false;
    bool feedbackPending_ = false;
};
