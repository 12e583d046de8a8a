/*
 * Runs a LeRobot command for the experience screen and turns its output into status, progress,
 * prompts and a log. run() starts the command, hands its output to onEvent(), and at the end
 * settles the message and failure hint before recovery moves the user to the step that can help.
 * Stops are asked for elsewhere but finished by run(), which learns of them from stoppingCommand_
 * and teleopVerificationCommand_. Members may change during any wait, so code that uses them
 * afterwards first checks that the object lives, is not disposed and, where it matters, still has
 * the same command. Output reaches the view through a timer, while direct status changes signal at
 * once.
 */
#include "lerobot/experience/lerobot_task_execution.h"

#include "common/signal_await.h"
#include "lerobot/experience/lerobot_experience_state.h"
#include "lerobot/experience/lerobot_failure_invalidation.h"
#include "lerobot/guidance/lerobot_permission_actions.h"
#include "lerobot/output/lerobot_failure_interpreter.h"
#include "lerobot/output/lerobot_prompt_interpreter.h"
#include "lerobot/runner/lerobot_command_exception.h"
#include "ui/controls/orvex_toast_tone.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <utility>

namespace {

// Milliseconds between timed view updates, so a flood of output gives about ten a second.
constexpr int kViewIntervalMs = 100;

const QString kTaskStopped = QStringLiteral("任务已停止。");
const QString kStopFailed = QStringLiteral("任务未能正常停止。请立即断开从臂电源，然后重新打开 OrvexDeck。");
const QString kStartFailed = QStringLiteral("任务启动失败，OrvexDeck 会自动检查 SO-ARM101 支持文件，请稍后重试。");

// An empty text counts as blank too.
bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

QString hintMessage(const LeRobotFailureHint &hint)
{
    return hint.guidance ? hint.title + u'\n' + *hint.guidance : hint.title;
}

// Whether the command's stop ran through without failing.
QCoro::Task<bool> cancelCommand(std::shared_ptr<LeRobotRunningCommand> command)
{
    // The exception becomes a plain result here, so callers test one bool. The command is held by
    // value and stays alive until its stop has ended.
    bool failed = false;
    try {
        auto stopping = command->cancel();
        co_await stopping;
    } catch (...) {
        failed = true;
    }
    co_return !failed;
}

bool isSerialFailure(const std::optional<LeRobotFailureHint> &hint)
{
    return hint
        && (hint->kind == LeRobotFailureKind::serialPermission || hint->kind == LeRobotFailureKind::serialUnavailable);
}

} // namespace

LeRobotTaskExecution::LeRobotTaskExecution(LeRobotExperienceState &state, LeRobotHostPlatform platform, QObject *parent)
    : QObject(parent), state_(state), platform_(platform), shownLog_(this)
{
    // Single shot, because the handler starts it again only after it had something to publish; one
    // quiet interval lets it fall idle.
    viewTimer_.setSingleShot(true);
    viewTimer_.setInterval(kViewIntervalMs);
    connect(&viewTimer_, &QTimer::timeout, this, [this] {
        // A flood keeps the view at this pace; the first change after a quiet spell shows at once.
        if (publishView())
            viewTimer_.start();
    });
}

LeRobotTaskExecution::~LeRobotTaskExecution()
{
    dispose();
}

void LeRobotTaskExecution::dispose()
{
    // The destructor calls this as well, so a second call must do nothing.
    if (disposed_)
        return;
    disposed_ = true;
    QObject::disconnect(events_);
    // An arm task must not outlive its screen.
    if (runningCommand_)
        runningCommand_->cancel();
}

void LeRobotTaskExecution::setRunningCommandId(std::optional<QString> id)
{
    runningCommandId_ = std::move(id);
    Q_EMIT activeChanged();
}

void LeRobotTaskExecution::setStorageCheckActive(bool on)
{
    if (storageCheckActive_ == on)
        return;
    storageCheckActive_ = on;
    Q_EMIT activeChanged();
}

// Empty when there is no prompt or the prompt names no label.
QString LeRobotTaskExecution::promptLabel() const
{
    return promptHint_ && promptHint_->primaryLabel ? *promptHint_->primaryLabel : QString();
}

bool LeRobotTaskExecution::canAnswerPrompt() const
{
    // An empty input string still counts as answerable; only a missing one does not.
    return runningCommand_ && promptHint_ && promptHint_->input.has_value();
}

void LeRobotTaskExecution::answerPrompt()
{
    // Sends an empty line whatever the prompt's input says; answerPromptLine() sends the text
    // itself.
    if (canAnswerPrompt())
        runningCommand_->sendLine(QString());
}

void LeRobotTaskExecution::answerPromptLine(bool secondary)
{
    if (!runningCommand_ || !promptHint_)
        return;
    const std::optional<QString> &line = secondary ? promptHint_->secondaryInput : promptHint_->input;
    // A prompt without the chosen input sends nothing, while an empty input still sends a line.
    if (line)
        runningCommand_->sendLine(*line);
}

bool LeRobotTaskExecution::requestGracefulStop(const QString &controlLine)
{
    // Only the first request for a command goes through; endTask() or the next run() clears the
    // flag. Until then cancelRunningCommand() treats a stop of a recording or an evaluation as
    // forced.
    if (!runningCommand_ || gracefulStopRequested_)
        return false;
    gracefulStopRequested_ = true;
    if (tracker_)
        tracker_->requestStop();
    Q_EMIT feedbackChanged();
    return runningCommand_->sendLine(controlLine);
}

bool LeRobotTaskExecution::sendControlLine(const QString &line)
{
    return runningCommand_ && runningCommand_->sendLine(line);
}

// ---- feedback

void LeRobotTaskExecution::setStatus(const QString &text, bool error, bool log)
{
    statusMessage_ = text;
    statusIsError_ = error;
    if (log)
        appendLog(text);
    Q_EMIT feedbackChanged();
}

void LeRobotTaskExecution::appendFailureRecoveryDetail(const QString &detail)
{
    if (disposed_)
        return;
    const QString old = statusMessage();
    // Goes below the failure's own text instead of replacing it, and leaves statusIsError_ as it
    // was.
    statusMessage_ = isBlank(old) ? detail : old + u'\n' + detail;
    appendLog(detail);
    Q_EMIT feedbackChanged();
}

void LeRobotTaskExecution::appendLogLine(const QString &line)
{
    if (disposed_)
        return;
    appendLog(line);
    Q_EMIT feedbackChanged();
}

void LeRobotTaskExecution::setFailureHint(std::optional<LeRobotFailureHint> hint)
{
    if (disposed_)
        return;
    failureHint_ = std::move(hint);
    Q_EMIT feedbackChanged();
}

void LeRobotTaskExecution::clearProgress()
{
    // A running task keeps its progress; only what a finished one left behind can be cleared.
    if (active() || !progress_)
        return;
    progress_.reset();
    Q_EMIT feedbackChanged();
}

void LeRobotTaskExecution::clearFeedback()
{
    if (active())
        return;
    statusMessage_.reset();
    statusIsError_ = false;
    progress_.reset();
    promptHint_.reset();
    failureHint_.reset();
    logLines_.clear();
    shownLog_.clear();
    // With the timer stopped, the next change shows at once instead of waiting for an old
    // interval. The pending feedback is dropped because the signal is emitted below anyway.
    viewTimer_.stop();
    feedbackPending_ = false;
    publishView();
    Q_EMIT feedbackChanged();
}

void LeRobotTaskExecution::appendLog(const QString &line)
{
    // Every line goes both to the full record and to the shown log, and the view is told by
    // scheduleView().
    logLines_.append(line);
    shownLog_.appendLine(line);
    logPending_ = true;
    scheduleView();
}

void LeRobotTaskExecution::appendOutput(const QString &text)
{
    logLines_.append(text);
    // Kept apart from appendLine() because a chunk of output may end in the middle of a line.
    shownLog_.appendOutput(text);
    logPending_ = true;
    scheduleView();
}

void LeRobotTaskExecution::scheduleView()
{
    // The first change is published at once and starts the interval; later ones only leave their
    // pending flags. For chunks at 0, 30 and 60 ms, the first shows immediately and the other two
    // together at 100 ms; the tick at 200 ms finds nothing and the timer rests.
    if (viewTimer_.isActive())
        return;
    publishView();
    viewTimer_.start();
}

bool LeRobotTaskExecution::publishView()
{
    // The flags are cleared before the signal goes out, so a change made by a slot counts for the
    // next round and is not lost.
    const bool feedback = std::exchange(feedbackPending_, false);
    // announce() is called only when log text is pending.
    const bool log = std::exchange(logPending_, false) && shownLog_.announce();
    if (feedback)
        Q_EMIT feedbackChanged();
    // True keeps the timer running, see the constructor.
    return feedback || log;
}

// ---- running

QCoro::Task<std::optional<LeRobotCommandResult>> LeRobotTaskExecution::run(LeRobotCommandSpec spec)
{
    const std::shared_ptr<LeRobotCommandRunner> runner = state_.services().commandRunner;
    // Refusal is an empty result with no status text, and it leaves the current task's state
    // alone.
    if (active() || disposed_ || !runner)
        co_return std::nullopt;
    QPointer<LeRobotTaskExecution> self(this);
    // Tracker and prompts are shared with the event handler, so both stay alive for as long as
    // either this coroutine or the connection needs them.
    auto tracker = std::make_shared<LeRobotProgressTracker>(LeRobotProgressTracker::fromSpec(spec));
    auto prompts = std::make_shared<LeRobotPromptAccumulator>();
    const std::shared_ptr<LeRobotRunningCommand> command = runner->start(spec);

    // The previous task's events stop here, before the new task shows.
    QObject::disconnect(events_);
    // All fields of the new task are set before the two signals below, so a slot never sees the
    // new command beside the old task's hint, prompt or progress.
    runningCommand_ = command;
    runningCommandId_ = spec.id;
    stoppingCommand_.reset();
    gracefulStopRequested_ = false;
    teleopVerificationCommand_.reset();
    currentSpec_ = spec;
    // A bare pointer into the tracker this coroutine owns; cleanUp() has to clear it before the
    // coroutine ends.
    tracker_ = tracker.get();
    progress_.reset();
    failureHint_.reset();
    promptHint_.reset();
    logLines_.clear();
    shownLog_.clear();
    appendLog(spec.title + QStringLiteral(" 已提交。"));
    statusMessage_ = spec.title + QStringLiteral(" 正在运行。");
    statusIsError_ = false;
    Q_EMIT activeChanged();
    Q_EMIT feedbackChanged();

    // The runner announces the start itself as the process starts, on the next turn;
    // the log has its own first line, so listening begins after it.
    co_await nextEventLoopTurn();
    if (!self)
        co_return std::nullopt;
    QMetaObject::Connection events;
    // The task may have been disposed or replaced during that turn. It then gets no listener, but
    // its result is still awaited below.
    if (!disposed_ && runningCommand_ == command) {
        // The sender is not held by its own connection: a dropped command can still end.
        const LeRobotRunningCommand *sender = command.get();
        // Stored twice: the member lets dispose() and the next run() cut the events, the local
        // copy lets cleanUp() cut only this run's.
        events = events_ = connect(command.get(), &LeRobotRunningCommand::commandEvent, this,
                                   [this, sender, tracker, prompts](const LeRobotCommandEvent &event) {
                                       onEvent(sender, *tracker, *prompts, event.text);
                                   });
    }

    // Three endings follow: a result with an exit code, a failure with the runner's message, or a
    // failure with neither.
    std::optional<LeRobotCommandResult> result;
    std::optional<QString> commandFailure; // the runner's message
    try {
        auto waiting = command->result();
        result = co_await waiting;
    } catch (const LeRobotCommandException &error) {
        commandFailure = error.message();
    } catch (...) {
        // neither a result nor the runner's message: the start-failure text
    }
    if (!self)
        co_return std::nullopt;
    if (disposed_) {
        cleanUp(command, tracker.get(), events);
        co_return std::nullopt;
    }
    // A newer command owns the members now, so this one hands its result to the caller without
    // touching status or progress.
    if (runningCommand_ != command) {
        cleanUp(command, tracker.get(), events);
        co_return result;
    }

    // Both answers must be taken before endTask(), which clears the pointers they compare.
    const bool stopped = stoppingCommand_ == command;
    // A teleoperation the user confirmed ends verified, however its process ended.
    const bool verified = spec.id == QLatin1String("teleoperate.start") && teleopVerificationCommand_ == command;
    std::optional<LeRobotFailureHint> hint;
    if (result) {
        std::optional<LeRobotTaskProgress> last;
        // A stopped task gets no closing progress. A verified one closes as a success even if
        // stopping it gave a nonzero exit code.
        if (!stopped)
            last = tracker->finish(result->exitCode == 0 || verified);
        // Output is searched for a cause only after a real failure; a stop the user asked for must
        // not lead to recovery.
        if (result->exitCode != 0 && !stopped && !verified)
            hint = interpretLeRobotFailure(spec.id, result->standardError(), result->standardOutput());
        // The first match wins, with verified before stopped. Exit code 1 with a known cause shows
        // the hint, without one the "未完成" text; exit code 0 shows the last progress title if there
        // is one.
        QString message;
        if (verified)
            message = QStringLiteral("遥操作验证已完成，可以进入数据采集。");
        else if (stopped)
            message = kTaskStopped;
        else if (result->exitCode != 0 && hint)
            message = hintMessage(*hint);
        else if (result->exitCode != 0)
            message = spec.title + QStringLiteral(" 未完成，请查看详细信息。");
        else if (last)
            message = last->title;
        else
            message = spec.title + QStringLiteral(" 已完成。");
        endTask(command);
        failureHint_ = hint;
        if (stopped)
            progress_.reset();
        else if (last)
            progress_ = last;
        // An exit code of 1 is no error when the user stopped or confirmed the task.
        statusIsError_ = !stopped && result->exitCode != 0 && !verified;
        statusMessage_ = message;
        if (hint && hint->guidance)
            appendLog(QStringLiteral("处理建议：") + *hint->guidance);
        if (verified)
            appendLog(QStringLiteral("已确认主从臂联动、方向和活动范围正常。"));
    } else {
        // No output was returned here, so the runner's message is interpreted in the place of
        // standard error.
        if (!stopped && commandFailure)
            hint = interpretLeRobotFailure(spec.id, *commandFailure, QString());
        QString message;
        if (stopped)
            message = kTaskStopped;
        else if (hint)
            message = hintMessage(*hint);
        else if (commandFailure)
            message = *commandFailure;
        else
            message = kStartFailed;
        endTask(command);
        failureHint_ = hint;
        progress_.reset();
        statusIsError_ = !stopped;
        statusMessage_ = message;
        appendLog(message);
    }
    // Sent once everything is settled, so the pages see the finished task and its failure before
    // recovery navigates away.
    Q_EMIT activeChanged();
    Q_EMIT feedbackChanged();

    if (hint) {
        auto recovering = recoverFromCommandFailure(spec, *hint);
        co_await recovering;
        if (!self)
            co_return std::nullopt;
    }
    // Saved only for a confirmed teleoperation that returned a result. disposed_ is tested again
    // because slots ran since the last check.
    if (result && verified && !disposed_)
        state_.saveProfile(state_.profile().copyWith({.teleopVerified = true}));
    cleanUp(command, tracker.get(), events);
    co_return result;
}

void LeRobotTaskExecution::onEvent(const LeRobotRunningCommand *command,
                                   LeRobotProgressTracker &tracker, LeRobotPromptAccumulator &prompts,
                                   const QString &text)
{
    if (disposed_)
        return;
    // The tracker sees every chunk, blank ones and those printed during a stop included, as it
    // also supplies the closing progress.
    const std::optional<LeRobotTaskProgress> progress = tracker.add(text);
    if (!isBlank(text))
        appendOutput(text);
    else if (text.contains(u'\n'))
        shownLog_.closeOutputLine(); // a blank chunk is not shown, but its break ends a cut line
    // While a stop or a confirmation runs, its own text must stay on screen; the output is logged
    // but changes neither progress nor prompt.
    if (command == stoppingCommand_.get() || command == teleopVerificationCommand_.get())
        return;
    const std::optional<LeRobotPromptHint> hint = prompts.add(text);
    // Shown at the log's pace: a task's progress may change with every chunk.
    if (progress) {
        // Progress wins when one chunk gives both, and the prompt found in it is then not shown.
        progress_ = progress;
        statusMessage_ = progress->title;
        statusIsError_ = false;
        feedbackPending_ = true;
        scheduleView();
    } else if (hint) {
        promptHint_ = hint;
        statusMessage_ = hint->message;
        statusIsError_ = false;
        feedbackPending_ = true;
        scheduleView();
    }
}

void LeRobotTaskExecution::endTask(const std::shared_ptr<LeRobotRunningCommand> &command)
{
    // Leaves progress, failure hint and log alone, since the finished task still shows them; run()
    // decides what becomes of them.
    if (teleopVerificationCommand_ == command)
        teleopVerificationCommand_.reset();
    runningCommand_.reset();
    runningCommandId_.reset();
    stoppingCommand_.reset();
    gracefulStopRequested_ = false;
    currentSpec_.reset();
    promptHint_.reset();
}

void LeRobotTaskExecution::cleanUp(const std::shared_ptr<LeRobotRunningCommand> &command,
                                   const LeRobotProgressTracker *tracker, const QMetaObject::Connection &events)
{
    // On every way out: this task's events stop; a newer task keeps its own.
    QObject::disconnect(events);
    // Compared first, because a newer task may already have put its own tracker here.
    if (tracker_ == tracker)
        tracker_ = nullptr;
    if (stoppingCommand_ == command)
        stoppingCommand_.reset();
    if (teleopVerificationCommand_ == command)
        teleopVerificationCommand_.reset();
}

QCoro::Task<> LeRobotTaskExecution::stopAsTeleoperationVerification()
{
    const std::shared_ptr<LeRobotRunningCommand> command = runningCommand_;
    // Only a running teleoperation can be confirmed, and only once.
    if (!command || !currentSpec_ || currentSpec_->id != QLatin1String("teleoperate.start")
        || teleopVerificationCommand_ == command)
        co_return;
    QPointer<LeRobotTaskExecution> self(this);
    // Set before the stop begins: run() may resume as soon as the process ends and must already
    // find the mark.
    teleopVerificationCommand_ = command;
    setStatus(QStringLiteral("联动检查已确认，正在安全停止遥操作并释放设备连接。"), false);
    auto cancelling = cancelCommand(command);
    // After a successful stop run() writes the closing status. After a failed one the mark is
    // taken back only if the same command is still running.
    if (co_await cancelling || !self || disposed_ || runningCommand_ != command)
        co_return;
    // Without this, onEvent() would go on ignoring progress and a later end would count as
    // verified.
    teleopVerificationCommand_.reset();
    setStatus(QStringLiteral("无法安全停止遥操作。请点击停止按钮；设备没有响应时立即关闭从臂电源。"), true);
}

// ---- stopping

QCoro::Task<> LeRobotTaskExecution::cancelRunningCommand()
{
    const std::shared_ptr<LeRobotRunningCommand> command = runningCommand_;
    // A second request while the same stop is under way does nothing.
    if (!command || stoppingCommand_ == command || !currentSpec_)
        co_return;
    QPointer<LeRobotTaskExecution> self(this);
    // A reference into currentSpec_, which run() may clear during the wait, so it is used only
    // before it.
    const QString &id = currentSpec_->id;
    // Forced means a graceful stop was asked for earlier and the task still runs. For
    // "dataset.record" the first stop goes through requestGracefulStop() and this call then counts
    // as forced; "teleoperate.start" gets the ordinary text even then.
    const bool forced =
        gracefulStopRequested_ && (id == QLatin1String("dataset.record") || id == QLatin1String("evaluate.policy"));
    const bool forcedEvaluation = forced && id == QLatin1String("evaluate.policy");
    // From here on onEvent() leaves the status alone and run() takes the end as a stop, not a
    // failure.
    stoppingCommand_ = command;
    statusIsError_ = false;
    if (forcedEvaluation) {
        statusMessage_ = QStringLiteral("正在强制停止自主运行并释放设备连接…");
        appendLog(QStringLiteral("安全停止未及时完成，已请求强制终止策略进程。"));
    } else if (forced) {
        statusMessage_ = QStringLiteral("正在强制停止采集并释放设备连接…");
        appendLog(QStringLiteral("已请求强制停止采集；当前未完成片段可能无法恢复。"));
    } else {
        statusMessage_ = QStringLiteral("正在安全停止并释放设备连接…");
        appendLog(QStringLiteral("已请求停止任务，正在释放设备连接。"));
    }
    Q_EMIT feedbackChanged();

    auto cancelling = cancelCommand(command);
    if (co_await cancelling || !self || disposed_ || runningCommand_ != command)
        co_return;
    // Makes another attempt possible and lets output reach the status again.
    stoppingCommand_.reset();
    setStatus(kStopFailed, true);
}

// ---- recovery

QCoro::Task<> LeRobotTaskExecution::recoverFromCommandFailure(LeRobotCommandSpec spec, LeRobotFailureHint hint)
{
    QPointer<LeRobotTaskExecution> self(this);
    // Saved settings the failure disproved are withdrawn before navigating, so the step opens on
    // the corrected profile.
    switch (hint.kind) {
    case LeRobotFailureKind::serialPermission:
        state_.navigateToRecoveryStep(1);
        break;
    case LeRobotFailureKind::serialUnavailable: {
        state_.navigateToRecoveryStep(1);
        auto listing = state_.loadPorts();
        co_await listing; // a failed listing shows as no ports
        break;
    }
    case LeRobotFailureKind::cameraPermission:
        state_.navigateToRecoveryStep(2);
        break;
    case LeRobotFailureKind::cameraUnavailable:
        // The teleoperation check is withdrawn together with the cameras and has to be confirmed
        // again.
        state_.saveProfile(state_.profile().copyWith({.camerasConfigured = false, .teleopVerified = false}));
        state_.navigateToRecoveryStep(2);
        break;
    case LeRobotFailureKind::calibrationMissing:
        // What is withdrawn depends on the command that failed, hence the id.
        state_.saveProfile(state_.profile().copyWith(leRobotCalibrationInvalidation(spec.id)));
        state_.navigateToRecoveryStep(4);
        break;
    case LeRobotFailureKind::runtimeIncomplete:
        // There may be no gate, and then the failure text alone remains.
        if (LeRobotRuntimeGate *gate = state_.runtimeGate()) {
            auto repairing = gate->offerRuntimeRepair();
            co_await repairing;
        }
        break;
    case LeRobotFailureKind::motorUnavailable:
        state_.saveProfile(state_.profile().copyWith(leRobotMotorCheckInvalidation(spec.id)));
        state_.navigateToRecoveryStep(3);
        break;
    default:
        break; // the pages show the Hub and memory cards
    }
}

std::optional<LeRobotPermissionGuidance> LeRobotTaskExecution::serialRecoveryGuidance() const
{
    // Also covers the absence of a failure, so the dereference below is valid.
    if (!isSerialFailure(failureHint_))
        return std::nullopt;
    return failureHint_->kind == LeRobotFailureKind::serialPermission ? serialPermissionGuidance(platform_)
                                                                        : serialUnavailableGuidance(platform_);
}

QVariantMap LeRobotTaskExecution::serialRecovery() const
{
    return leRobotRecoveryCard(serialRecoveryGuidance());
}

bool LeRobotTaskExecution::copyToClipboard(const QString &text) const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    // Setting the text reports no success, so it is read back and compared.
    return clipboard->text() == text;
}

void LeRobotTaskExecution::copyRecoveryCommand(const QString &command)
{
    const bool copied = copyToClipboard(command);
    if (disposed_)
        return;
    if (copied)
        Q_EMIT toastRequested(QStringLiteral("命令已复制，请在系统终端中运行。"), OrvexToastTone::Success);
    else
        Q_EMIT toastRequested(QStringLiteral("无法复制命令，请选中页面中的命令后手动复制。"), OrvexToastTone::Error);
}

void LeRobotTaskExecution::openRecoveryTerminal(const QString &command)
{
    // The lambda captures nothing: its parameters are copied into the coroutine and outlive the
    // call, whereas captures would vanish with the temporary lambda at the first wait.
    [](QPointer<LeRobotTaskExecution> self, QString command) -> QCoro::Task<> {
        auto opening = openLeRobotPermissionTerminal(self->platform_, command);
        const bool opened = co_await opening;
        if (!self || self->disposed_)
            co_return;
        // Falls back in steps: an opened terminal, else the command on the clipboard, else a
        // request to copy it by hand. The clipboard is touched only when the terminal did not
        // open.
        if (opened)
            Q_EMIT self->toastRequested(QStringLiteral("已打开终端。请确认命令并按提示输入系统密码。"),
                                        OrvexToastTone::Success);
        else if (self->copyToClipboard(command))
            Q_EMIT self->toastRequested(QStringLiteral("无法自动打开终端，命令已复制。请在系统终端中运行。"),
                                        OrvexToastTone::Warning);
        else
            Q_EMIT self->toastRequested(QStringLiteral("无法自动打开终端，请选中页面中的命令并手动运行。"),
                                        OrvexToastTone::Error);
    }(QPointer<LeRobotTaskExecution>(this), command);
}

void LeRobotTaskExecution::openSerialRecoverySettings()
{
    // Started without waiting; the guidance is copied into the coroutine, so this local may go.
    if (const std::optional<LeRobotPermissionGuidance> guidance = serialRecoveryGuidance())
        openRecoverySettings(*guidance);
}

QCoro::Task<> LeRobotTaskExecution::openRecoverySettings(LeRobotPermissionGuidance guidance)
{
    if (!guidance.settingsTarget)
        co_return;
    QPointer<LeRobotTaskExecution> self(this);
    auto opening = openLeRobotPermissionSettings(platform_, *guidance.settingsTarget);
    const bool opened = co_await opening;
    // Only a failure is announced.
    if (!opened && self && !disposed_)
        Q_EMIT toastRequested(QStringLiteral("无法自动打开系统设置，请按页面中的路径手动打开。"), OrvexToastTone::Warning);
}

QCoro::Task<> LeRobotTaskExecution::retrySerialRecovery()
{
    if (active() || disposed_)
        co_return;
    QPointer<LeRobotTaskExecution> self(this);
    // The hint is hidden during the scan and put back if it fails, so the recovery card returns; a
    // successful scan leaves it cleared.
    const std::optional<LeRobotFailureHint> remembered = failureHint_;
    failureHint_.reset();
    statusIsError_ = false;
    statusMessage_ = QStringLiteral("正在重新扫描串口。");
    Q_EMIT feedbackChanged();
    auto listing = state_.loadPorts();
    const std::optional<QList<SerialPortInfo>> ports = co_await listing;
    if (!self || disposed_)
        co_return;
    // No list means the ports could not be read, an empty list means none were found; each has its
    // own advice.
    if (!ports) {
        failureHint_ = remembered;
        setStatus(QStringLiteral("仍然无法读取串口列表。请完成上方系统权限处理后再次扫描。"), true);
    } else if (ports->isEmpty()) {
        failureHint_ = remembered;
        setStatus(QStringLiteral("仍未发现机械臂串口。请确认 USB 连接和机械臂供电后再次扫描。"), true);
    } else {
        statusIsError_ = false;
        statusMessage_ = QStringLiteral("已刷新串口列表，请确认主臂和从臂绑定。");
        appendLog(QStringLiteral("已重新扫描到 %1 个串口。").arg(ports->size()));
        Q_EMIT feedbackChanged();
    }
}
