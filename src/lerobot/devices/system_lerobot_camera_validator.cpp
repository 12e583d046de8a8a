/*
 * Compares the saved camera ids with those of a fresh scan. The validator takes the scan command
 * from the builder, awaits the run function, parses both output streams and reports the first
 * check that fails. The run function can be supplied from outside; without one, a child process
 * with a time limit is used. A run that throws is turned into a result that does not count as a
 * setup problem, so it differs from cameras that are really gone.
 */
#include "lerobot/devices/system_lerobot_camera_validator.h"

#include "common/signal_await.h"
#include "lerobot/devices/lerobot_discovered_camera.h"
#include "lerobot/runner/lerobot_command_exception.h"
#include "lerobot/runner/system_lerobot_command_runner.h"

#include <QSet>
#include <QTimer>

namespace {

// Fires once, when the task closes or the limit passes, whichever is first.
class ScanEnd : public QObject {
    Q_OBJECT
public:
    ScanEnd(LeRobotRunningCommand *command, std::chrono::milliseconds limit)
    {
        // Queued delivery emits done from the event loop, after the emission of closed has
        // returned, so the waiting coroutine does not resume inside the command's own signal.
        connect(command, &LeRobotRunningCommand::closed, this, &ScanEnd::done, Qt::QueuedConnection);
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &ScanEnd::done);
        timer_.start(limit);
    }

Q_SIGNALS:
    void done();

private:
    QTimer timer_;
};

LeRobotCameraValidationResult result(bool ok, const char *message, bool setupProblem)
{
    return {ok, QString::fromUtf8(message), setupProblem};
}

} // namespace

SystemLeRobotCameraValidator::SystemLeRobotCameraValidator(LeRobotCommandBuilder commands, Run run)
    : commands_(std::move(commands)), run_(std::move(run))
{
    // Run has no place for defaultRun's limit parameter, so the lambda leaves it out and the
    // default of 90 seconds applies.
    if (!run_)
        run_ = [](QString executable, QStringList arguments, std::optional<QString> workingDirectory,
                  LeRobotEnvironment environment) {
            return defaultRun(std::move(executable), std::move(arguments), std::move(workingDirectory),
                              std::move(environment));
        };
}

QCoro::Task<LeRobotCommandResult> SystemLeRobotCameraValidator::defaultRun(QString executable, QStringList arguments,
                                                                           std::optional<QString> workingDirectory,
                                                                           LeRobotEnvironment environment,
                                                                           std::chrono::milliseconds limit)
{
    const SystemLeRobotCommandRunner runner;
    const std::shared_ptr<LeRobotRunningCommand> command = runner.start(LeRobotCommandSpec{
        QStringLiteral("camera.scan"), QStringLiteral("探测 OpenCV 相机"), std::move(executable), std::move(arguments),
        std::move(workingDirectory), std::move(environment)});
    {
        // The inner scope destroys the watcher and its timer as soon as the wait is over, before
        // the command is cancelled or its result is read.
        ScanEnd end(command.get(), limit);
        co_await nextSignal(&end, &ScanEnd::done);
    }
    // Both ways out of the wait emit the same signal, so the command's own state tells a timeout
    // from a normal end. Cancelling is awaited before the throw.
    if (!command->isClosed()) {
        auto stopping = command->cancel();
        co_await stopping;
        throw LeRobotCommandException(QStringLiteral("相机检查超时。"));
    }
    auto finished = command->result();
    co_return co_await finished;
}

QCoro::Task<LeRobotCameraValidationResult> SystemLeRobotCameraValidator::validate(QList<LeRobotCameraConfig> cameras)
{
    QStringList configured;
    for (const LeRobotCameraConfig &camera : cameras) {
        // Ids are trimmed and counted once: "0", " 0 " and an empty one leave a single "0".
        const QString id = camera.indexOrPath.trimmed();
        if (!id.isEmpty() && !configured.contains(id))
            configured << id;
    }
    if (configured.isEmpty())
        co_return result(false, "尚未绑定可用相机，请先完成相机配置。", true);

    LeRobotCommandResult scan;
    // Also catches the timeout thrown by defaultRun.
    try {
        const LeRobotCommandSpec spec = commands_.scanCameras();
        auto running = run_(spec.executable, spec.arguments, spec.workingDirectory, spec.environment);
        scan = co_await running;
    } catch (...) {
        co_return result(false, "相机检查未完成。请关闭正在占用相机的程序后重试。", false);
    }
    if (scan.exitCode != 0)
        co_return result(false, "无法检查相机。请确认相机权限和 USB 连接后重试。", false);
    // The newline between the streams keeps the last line of one from merging with the first line
    // of the other.
    QSet<QString> discovered;
    for (const LeRobotDiscoveredCamera &camera :
         parseLeRobotFindCamerasOutput(scan.standardOutput() + u'\n' + scan.standardError()))
        discovered.insert(camera.id.trimmed());
    if (discovered.isEmpty())
        co_return result(false, "没有检测到相机。请重新连接相机并检查系统相机权限。", true);
    // The comparison runs one way, so extra cameras don't matter: configured 0 and 2 pass when 0,
    // 1 and 2 are found, and fail when only 0 and 1 are.
    for (const QString &id : configured)
        if (!discovered.contains(id))
            co_return result(false, "已保存的相机位置发生变化。请返回“绑定摄像机”重新检测并确认画面。", true);
    co_return LeRobotCameraValidationResult{
        true, QStringLiteral("已确认 ") + QString::number(configured.size()) + QStringLiteral(" 路相机可用。"), false};
}

#include "system_lerobot_camera_validator.moc"
