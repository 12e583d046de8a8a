/*
 * Checks free space before a long write and reports through the screen's task, which also holds
 * the flag that marks the check as running. The order matters: the earlier status is kept first,
 * the flag is raised before the wait, and after it the screen is checked before anything is
 * touched.
 */
#include "lerobot/experience/lerobot_storage_check.h"

#include "lerobot/experience/lerobot_experience_state.h"
#include "lerobot/storage/system_lerobot_storage_service.h"

#include <QPointer>
#include <QScopeGuard>

QString leRobotFormatStorageGigabytes(qint64 bytes)
{
    const double gibibytes = double(bytes) / (1024.0 * 1024.0 * 1024.0);
    // The precision is chosen before rounding, so 9.96 still takes one decimal and reads "10.0".
    return QString::number(gibibytes, 'f', gibibytes < 10 ? 1 : 0);
}

QCoro::Task<bool> ensureLeRobotStorageAvailable(LeRobotExperienceState &state, QString purpose, QString path,
                                                qint64 required)
{
    LeRobotTaskExecution *task = state.task();
    if (task->active() || !state.services().runtimePaths)
        co_return false;
    // An earlier error is not kept; after a passed check the status is then empty instead of
    // showing the old failure again.
    const std::optional<QString> kept =
        task->statusIsError() ? std::nullopt : std::optional<QString>(task->statusMessage());
    QPointer<LeRobotExperienceState> screen(&state);
    QPointer<LeRobotTaskExecution> checking(task);
    task->setStorageCheckActive(true);
    // Lowers the flag on every exit from here on, but only if screen and task outlived the wait.
    const auto clear = qScopeGuard([&] {
        if (screen && checking)
            checking->setStorageCheckActive(false);
    });
    task->setStatus(QStringLiteral("正在检查") + purpose + QStringLiteral("的保存空间…"), false, false);
    SystemLeRobotStorageService storage(*state.services().runtimePaths);
    auto inspecting = storage.inspect(path);
    const LeRobotStorageReport report = co_await inspecting;
    if (!screen || state.disposed())
        co_return false;
    // Must come before availableBytes is dereferenced below. A message from the probe refuses even
    // when a size was given.
    if (!report.availableBytes || report.message) {
        task->setStatus(report.message.value_or(QStringLiteral("无法检查保存位置的可用空间。")), true);
        co_return false;
    }
    if (!report.probeTrustworthy()) {
        task->setStatus(QStringLiteral("保存位置所在磁盘不存在或未挂载：") + path
                            + QStringLiteral("。请确认外置盘已连接，或改用其他保存位置。"),
                        true);
        co_return false;
    }
    // Exactly the required amount passes. With 2 GiB required and 1.5 GiB free the texts show
    // "2.0" and "1.5".
    if (*report.availableBytes < required) {
        task->setStatus(purpose + QStringLiteral("至少需要 ") + leRobotFormatStorageGigabytes(required)
                            + QStringLiteral(" GB 可用空间，当前约 ")
                            + leRobotFormatStorageGigabytes(*report.availableBytes)
                            + QStringLiteral(" GB。请释放空间或更改保存位置后重试。"),
                        true);
        co_return false;
    }
    task->setStatus(kept.value_or(QString()), false, false);
    task->appendLogLine(purpose + QStringLiteral("保存空间检查通过：约 ")
                        + leRobotFormatStorageGigabytes(*report.availableBytes) + QStringLiteral(" GB 可用。"));
    co_return true;
}
