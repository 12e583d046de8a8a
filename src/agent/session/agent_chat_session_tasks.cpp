// Background tasks of a device session and firmware records of a board session.
#include "agent/session/agent_chat_session.h"

#include "agent/session/agent_session_exception.h"
#include "agent/session/agent_turn_texts.h"
#include "embedded/flash/firmware_image_merge.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

// Follows the background tasks of a device session and serves the firmware records of a board
// session. refreshBackgroundTasks lists the tasks, compares them with the previous list, reports
// those that ended and restarts the poll timer while one is still running. The firmware methods
// pass their work to embeddedTools_, loading the records before looking one up. Coroutines keep
// their own shared pointer to the tools across waits, and those that return to the session check a
// QPointer first.
QString embeddedOnlyRecords() { return QStringLiteral("firmware records exist only for embedded sessions"); }

// The switch has no default, so a compiler can warn when a status is added; the empty string after
// it covers values outside the enumeration.
QString statusWord(AgentBackgroundTaskStatus status)
{
    switch (status) {
    case AgentBackgroundTaskStatus::running:
        return QStringLiteral("仍在运行");
    case AgentBackgroundTaskStatus::completed:
        return QStringLiteral("已完成");
    case AgentBackgroundTaskStatus::failed:
        return QStringLiteral("执行失败");
    case AgentBackgroundTaskStatus::stopped:
        return QStringLiteral("已停止");
    }
    return QString();
}

} // namespace

// Does nothing for a board session, after dispose() or without a connection. At most one listing
// runs at a time.
QCoro::Task<> AgentChatSession::refreshBackgroundTasks()
{
    if (embeddedTools_ || disposed_ || connectionStage_ != AgentConnectionStage::connected)
        co_return;
    // A listing under way may have started before the task it is asked for: list again
    // once it ends instead of dropping the request.
    if (refreshingTasks_) {
        // A flag and not a counter: three requests during one listing lead to a single further
        // listing.
        refreshTasksAgain_ = true;
        co_return;
    }
    QPointer<AgentChatSession> self(this);
    refreshingTasks_ = true;
    auto tools = remoteTools_;
    // Stays empty when the listing throws. That differs from an empty list, which is a valid
    // answer and clears the tasks.
    std::optional<QList<AgentBackgroundTask>> listed;
    try {
        listed = co_await tools->listBackgroundTasks();
    } catch (...) {
    }
    if (!self || disposed_)
        co_return;
    if (listed) {
        // The old states are saved by id before the list is replaced, as they are needed to see
        // which tasks ended.
        QHash<QString, AgentBackgroundTask> previous;
        for (const AgentBackgroundTask &task : std::as_const(backgroundTasks_))
            previous.insert(task.id, task);
        backgroundTasks_ = *listed;
        bool anyEnded = false;
        for (const AgentBackgroundTask &task : std::as_const(backgroundTasks_)) {
            // Only a step from running to another status is reported. A task that was running and
            // is now completed gets one note; at the next poll it was already completed and gets
            // none. A task first seen after it ended gets none either.
            const auto before = previous.constFind(task.id);
            if (before != previous.constEnd() && before->status == AgentBackgroundTaskStatus::running &&
                task.status != AgentBackgroundTaskStatus::running) {
                appendBackgroundTaskCompletion(task);
                anyEnded = true;
            }
        }
        // Done once after the loop, however many tasks ended, since their notes made the history
        // longer.
        if (anyEnded) {
            refreshContextUsage();
            persistConversation();
        }
    } else if (!tools->hasConnection()) {
        connectionStage_ = AgentConnectionStage::failed;
        connectionError_ = QStringLiteral("设备 SSH 连接已中断，请点击“重试连接”后继续。");
    }
    refreshingTasks_ = false;
    syncBackgroundTaskPolling();
    notify();
    // The flag is cleared before the repeat, and refreshingTasks_ was reset above; otherwise the
    // nested call would only set the flag again and return.
    if (std::exchange(refreshTasksAgain_, false))
        co_await refreshBackgroundTasks();
}

// Builds one text for both user and model: task 7 completed with exit code 0 gives "后台任务 7 已完成（退出码
// 0）。", followed by a blank line and the trimmed output if there is some. The caller saves and
// emits changed().
void AgentChatSession::appendBackgroundTaskCompletion(const AgentBackgroundTask &task)
{
    QString text = QStringLiteral("后台任务 ") + task.id + u' ' + statusWord(task.status);
    if (task.exitCode)
        text += QStringLiteral("（退出码 ") + QString::number(*task.exitCode) + QStringLiteral("）");
    text += QStringLiteral("。");
    const QString output = task.output.trimmed();
    if (!output.isEmpty())
        text += QStringLiteral("\n\n") + output;

    AgentChatMessage note = newMessage(AgentMessageRole::system, text);
    // Only the failed status counts as an error; a stopped task does not, whatever its exit code.
    note.isError = task.status == AgentBackgroundTaskStatus::failed;
    messages_.append(note);
    // Also added to the history, so the model learns of the result with its next request.
    history_.append(AgentModelMessage{QStringLiteral("system"), text});
}

// Removes the old timer before deciding on a new one, so there is never more than one. As each
// finished refresh comes through here, the three seconds count from the end of the last listing.
void AgentChatSession::syncBackgroundTaskPolling()
{
    stopBackgroundTaskPolling();
    if (disposed_)
        return;
    const bool anyRunning = std::any_of(backgroundTasks_.begin(), backgroundTasks_.end(), [](const auto &task) {
        return task.status == AgentBackgroundTaskStatus::running;
    });
    if (!anyRunning)
        return;
    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(kBackgroundTaskPollInterval);
    // The returned task is not kept: a QCoro task starts at once and runs on without its handle.
    connect(pollTimer_, &QTimer::timeout, this, [this] { refreshBackgroundTasks(); });
    pollTimer_->start();
}

void AgentChatSession::stopBackgroundTaskPolling()
{
    if (pollTimer_) {
        pollTimer_->stop();
        // Deleted later and not at once, as this can run inside the timer's own timeout when a
        // refresh finishes without suspending.
        pollTimer_->deleteLater();
        pollTimer_ = nullptr;
    }
}

void AgentChatSession::clearBackgroundTasks()
{
    backgroundTasks_.clear();
    stopBackgroundTaskPolling();
}

QCoro::Task<> AgentChatSession::stopBackgroundTask(QString id)
{
    if (disposed_ || connectionStage_ != AgentConnectionStage::connected)
        co_return;
    QPointer<AgentChatSession> self(this);
    auto tools = remoteTools_;
    // Both waits share one handler, and the error is held until the guard has been checked, since
    // reporting it writes to the timeline.
    std::exception_ptr failure;
    try {
        co_await tools->stopBackgroundTask(id);
        if (!self)
            co_return;
        // Lists again right away, so the new status and its note appear without waiting for the
        // next poll.
        co_await refreshBackgroundTasks();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !failure)
        co_return;
    addSystemMessage(QStringLiteral("停止后台任务失败：") + AgentTurnTexts::friendlyConnectionError(failure), true);
}

// ---- Firmware records ----

QCoro::Task<QByteArray> AgentChatSession::mergedFirmwareImage(QString id)
{
    if (!embeddedTools_)
        throw AgentSessionException(embeddedOnlyRecords());
    auto tools = embeddedTools_;
    co_await tools->ensureFirmwareRecordsLoaded();
    const QList<AgentFirmwareRecord> records = tools->firmwareRecords();
    const auto record = std::find_if(records.begin(), records.end(), [&](const auto &r) { return r.id == id; });
    if (record == records.end())
        throw AgentSessionException(QStringLiteral("固件记录不存在，可能已被删除。"));
    // A copy of the record is kept for use across the next wait.
    const AgentFirmwareRecord found = *record;
    // The images must be on this machine before they can be merged; if they cannot be had, the
    // caller gets an exception and not a partial image.
    if (!co_await tools->ensureArtifactsLocal(found))
        throw AgentSessionException(QStringLiteral("产物已不存在，请重新编译。"));
    co_return mergeFirmwareArtifacts(found.artifacts);
}

QCoro::Task<> AgentChatSession::deleteFirmwareRecord(QString id)
{
    QPointer<AgentChatSession> self(this);
    // A device session has no records, so there the call only emits changed().
    if (embeddedTools_) {
        auto tools = embeddedTools_;
        co_await tools->deleteFirmwareRecord(id);
    }
    if (self)
        notify();
}

QCoro::Task<QString> AgentChatSession::flashFirmwareRecord(QString id)
{
    if (!embeddedTools_)
        throw AgentSessionException(embeddedOnlyRecords());
    auto tools = embeddedTools_;
    // A record of the cloud session may not have its images here yet: fetch them first,
    // as the agent's own flash does.
    QCoro::Task<> loading = tools->ensureFirmwareRecordsLoaded();
    co_await std::move(loading);
    const QList<AgentFirmwareRecord> records = tools->firmwareRecords();
    const auto record = std::find_if(records.begin(), records.end(), [&](const auto &r) { return r.id == id; });
    // Unlike mergedFirmwareImage(), an unknown id or a false result from the fetch does not end
    // the call here. The id still goes to the tools' flashFirmwareRecord(), whose result or
    // exception reaches the caller.
    if (record != records.end()) {
        const AgentFirmwareRecord found = *record;
        QCoro::Task<bool> staging = tools->ensureArtifactsLocal(found);
        co_await std::move(staging);
    }
    QCoro::Task<QString> flashing = tools->flashFirmwareRecord(id);
    co_return co_await std::move(flashing);
}

// Hands the id over once: reading it also clears it, so a second call returns none until another
// flash completes.
std::optional<QString> AgentChatSession::takeCompletedFlash() { return std::exchange(completedFlashRecordId_, std::nullopt); }
