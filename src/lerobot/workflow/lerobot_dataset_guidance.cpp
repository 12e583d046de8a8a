/*
 * Picks one of three advice levels from a single episode count and fills the message with that
 * count and the distance to the next goal. The thresholds are shared by the branches and the
 * texts, so both stay in step.
 */
#include "lerobot/workflow/lerobot_dataset_guidance.h"

namespace {
constexpr qint64 kFirstExperience = 10;
constexpr qint64 kRecommended = 50;
} // namespace

LeRobotDatasetGuidance buildLeRobotDatasetGuidance(const LeRobotProfile &profile)
{
    // Recorded episodes win; the planned number counts only for a ready dataset with none
    // recorded, and otherwise the count is 0.
    const qint64 n = profile.recordedEpisodes() >= 1 ? profile.recordedEpisodes()
                     : profile.datasetReady()         ? profile.numEpisodes()
                                                      : 0;
    const QString count = QString::number(n);
    // With 7 episodes the text asks for 3 more and the target is 10.
    if (n < kFirstExperience) {
        return {LeRobotDatasetGuidanceLevel::flowCheck, QStringLiteral("示范数量只够验证流程"),
                QStringLiteral("当前 %1 条，可以检查采集、训练和运行链路是否正常，但不足以判断策略效果。再采集 %2 "
                               "条即可达到首次体验起点；需要较稳定的任务效果，建议继续到 %3 条。")
                    .arg(count)
                    .arg(kFirstExperience - n)
                    .arg(kRecommended),
                n, kFirstExperience};
    }
    if (n >= kRecommended) {
        return {LeRobotDatasetGuidanceLevel::recommended, QStringLiteral("示范数量达到推荐起点"),
                QStringLiteral("当前 %1 条。训练前仍需预览确认：物体始终可见、相机和工作台没有移动、动作完整，"
                               "失败或碰撞片段已经重新采集。")
                    .arg(count),
                n, kRecommended};
    }
    // Only 10 to 49 get here: 20 episodes leave 30 to go.
    return {LeRobotDatasetGuidanceLevel::firstExperience, QStringLiteral("可以开始首次训练"),
            QStringLiteral("当前 %1 条，可以完成第一轮体验。想让策略适应不同位置，建议至少采集 %2 "
                           "条：例如把目标物体放在 5 个位置，每个位置采集 10 条；当前还差 %3 条。")
                .arg(count)
                .arg(kRecommended)
                .arg(kRecommended - n),
            n, kRecommended};
}
