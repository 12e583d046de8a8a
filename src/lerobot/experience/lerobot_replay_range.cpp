/*
 * Checks the profile's zero-based replay episode against the dataset's episode count and stores a
 * clamped choice on request; the texts number episodes from 1.
 */
#include "lerobot/experience/lerobot_replay_range.h"

#include "lerobot/experience/lerobot_experience_state.h"
#include "lerobot/experience/lerobot_task_execution.h"

std::optional<QString> leRobotReplayRangeIssue(const LeRobotProfile &profile)
{
    if (!profile.datasetReady())
        return std::nullopt;
    const qint64 count = profile.recordedEpisodes() >= 1 ? profile.recordedEpisodes() : profile.numEpisodes();
    // With 5 episodes, indexes 0 to 4 pass, while 5 or -1 yields the message offering 1 to 5.
    if (count < 1 || (profile.replayEpisode() >= 0 && profile.replayEpisode() < count))
        return std::nullopt;
    const QString episodes = QString::number(count);
    return QStringLiteral("当前数据集只有 ") + episodes + QStringLiteral(" 条示范，请选择第 1 至 ") + episodes
        + QStringLiteral(" 条。");
}

void repairLeRobotReplaySelection(LeRobotExperienceState &state)
{
    state.saveProfile(state.profile().copyWithClampedReplayEpisode());
    state.task()->setStatus(
        QStringLiteral("已选择第 ") + QString::number(state.profile().replayEpisode() + 1) + QStringLiteral(" 条示范。"),
        false);
}
