/*
 * Keeps the profile's record of its dataset in step with what is really stored. One function is a
 * quick check before a dataset is used and looks at the folder alone; the other runs the dataset
 * info command and is the one that marks a dataset as ready here. Both withdraw that mark when an
 * expected local folder is not complete, and both report through the task's status.
 */
#include "lerobot/experience/lerobot_dataset_verification.h"

#include "lerobot/commands/lerobot_command_builder.h"
#include "lerobot/experience/lerobot_experience_state.h"
#include "lerobot/workflow/lerobot_dataset_directory_inspection.h"
#include "lerobot/workflow/lerobot_dataset_episode_count.h"

#include <QPointer>

bool leRobotExpectsLocalDataset(const LeRobotProfile &profile)
{
    // One sign is enough: "local/demo" counts without a root, while "owner/name" with no root and
    // resuming off does not, and its folder is then not required.
    return !profile.datasetRoot().trimmed().isEmpty()
        || profile.datasetRepoId().trimmed().startsWith(QLatin1String("local/")) || profile.resumeRecording();
}

bool ensureLeRobotDatasetAvailable(LeRobotExperienceState &state, const QString &label)
{
    const LeRobotExperienceServices &services = state.services();
    const LeRobotProfile profile = state.profile();
    LeRobotTaskExecution *task = state.task();
    // Refuses on the stored flag before any disk access; the profile is not changed here.
    if (!profile.datasetReady()) {
        task->setStatus(QStringLiteral("无法开始") + label + QStringLiteral("：请先完成并验证至少一条示范数据。"), true);
        return false;
    }
    // Passes on the stored flag alone when no local copy is expected or the paths to look for it
    // are unset.
    if (!leRobotExpectsLocalDataset(profile) || !services.runtimePaths || !services.workspacePaths)
        return true;
    const LeRobotDatasetDirectoryInspection found = inspectLeRobotDatasetDirectory(
        LeRobotCommandBuilder(*services.runtimePaths, *services.workspacePaths).resolveDatasetStorageDirectory(profile));
    if (found.status != LeRobotDatasetDirectoryStatus::ready) {
        // Clears the flag for good, so later calls stop at the first check until the dataset is
        // verified again. The files themselves are not touched.
        state.saveProfile(profile.copyWith({.datasetReady = false, .recordedEpisodes = 0, .resumeRecording = false}));
        task->setStatus(QStringLiteral("无法开始") + label
                            + (found.status == LeRobotDatasetDirectoryStatus::missing
                                   ? QStringLiteral("：本地示范数据已被移动或删除。请前往“数据集”重新验证，或返回采集创建新数据。")
                                   : QStringLiteral("：本地示范数据尚未完整保存。请前往“数据集”检查，原有文件不会被覆盖。")),
                        true);
        return false;
    }
    // The folder's count wins: with 10 stored and 12 found, 12 is saved and the replay episode is
    // clamped to it. When both already fit, nothing is saved.
    if (profile.recordedEpisodes() != found.totalEpisodes || !profile.hasValidReplayEpisode())
        state.saveProfile(profile.copyWith({.recordedEpisodes = found.totalEpisodes})
                              .copyWithClampedReplayEpisode(found.totalEpisodes));
    return true;
}

QCoro::Task<bool> verifyLeRobotDataset(LeRobotExperienceState &state, bool afterRecording)
{
    const LeRobotExperienceServices &services = state.services();
    if (!services.runtimePaths || !services.workspacePaths)
        co_return false;
    const LeRobotCommandBuilder commands(*services.runtimePaths, *services.workspacePaths);
    LeRobotTaskExecution *task = state.task();
    const LeRobotProfile profile = state.profile();
    const QString folder = commands.resolveDatasetStorageDirectory(profile);
    // Checked before the command is started, so a missing or incomplete folder gets its own
    // message instead of a failed run.
    if (leRobotExpectsLocalDataset(profile)) {
        const LeRobotDatasetDirectoryInspection found = inspectLeRobotDatasetDirectory(folder);
        if (found.status != LeRobotDatasetDirectoryStatus::ready) {
            state.saveProfile(profile.copyWith({.datasetReady = false, .recordedEpisodes = 0, .resumeRecording = false}));
            task->setStatus(found.status == LeRobotDatasetDirectoryStatus::missing
                                ? QStringLiteral("没有找到当前项目的本地示范数据。请确认保存磁盘已连接，或返回采集创建新数据。")
                                : QStringLiteral("当前项目的数据尚未完整保存，不能用于训练。请返回采集继续完成，原有文件不会被覆盖。"),
                            true);
            co_return false;
        }
    }
    // The state can be destroyed during the wait, so the pointer is tested before state is used
    // again.
    QPointer<LeRobotExperienceState> screen(&state);
    auto running = task->run(commands.datasetInfo(profile));
    const std::optional<LeRobotCommandResult> result = co_await running;
    if (!screen || state.disposed() || !result || result->exitCode != 0)
        co_return false;
    // The count is searched for in both streams; the line break keeps the end of one from running
    // into the start of the other.
    std::optional<qint64> count =
        parseLeRobotDatasetEpisodeCount(result->standardOutput() + u'\n' + result->standardError());
    if (!count) {
        // Falls back to the folder when the output holds no count, even for a dataset not expected
        // locally.
        const LeRobotDatasetDirectoryInspection found = inspectLeRobotDatasetDirectory(folder);
        if (found.status == LeRobotDatasetDirectoryStatus::ready)
            count = found.totalEpisodes;
    }
    if (!count) {
        task->setStatus(QStringLiteral("未能读取已保存的示范数量，请确认采集已正常结束后重试验证。"), true);
        co_return false;
    }
    if (*count < 1) {
        state.saveProfile(state.profile().copyWith({.datasetReady = false, .recordedEpisodes = 0}));
        task->setStatus(QStringLiteral("当前项目还没有完整保存的示范，请返回采集并至少完成一条。"), true);
        co_return false;
    }
    // Starts from the current profile, not from the copy made before the wait, so edits made
    // meanwhile are kept.
    LeRobotProfile verified = state.profile().copyWith({.datasetReady = true, .recordedEpisodes = *count});
    // Also makes leRobotExpectsLocalDataset() true from now on, so later checks demand the folder.
    if (afterRecording)
        verified = verified.copyWith({.resumeRecording = true});
    // Clamping belongs to the same save, so no profile is stored whose replay episode was left
    // unadjusted to the new count.
    state.saveProfile(verified.copyWithClampedReplayEpisode(*count));
    const QString episodes = QString::number(*count);
    task->setStatus(afterRecording ? QStringLiteral("采集已保存并验证，共 ") + episodes + QStringLiteral(" 条示范。可以继续训练。")
                                   : QStringLiteral("数据已验证，共 ") + episodes + QStringLiteral(" 条示范。"),
                    false);
    co_return true;
}
