/*
 * Checks what keeps a policy run's results apart from the training data, then hands the rest to
 * the recording rules.
 */
#include "lerobot/workflow/lerobot_evaluation_validation.h"

#include "lerobot/workflow/lerobot_recording_validation.h"

std::optional<QString> validateLeRobotEvaluationProfile(const LeRobotProfile &profile)
{
    const QString repoId = profile.evaluationRepoId().trimmed();
    const QString root = profile.evaluationRoot().trimmed();
    if (repoId.isEmpty())
        return QStringLiteral("运行结果项目 ID 不能为空。请恢复推荐的本地评估项目。");
    if (repoId == profile.datasetRepoId().trimmed())
        return QStringLiteral("运行结果不能写入训练数据集。请使用独立的评估项目 ID。");
    // An empty root is allowed and skips this comparison, even when the training root is empty
    // too.
    if (!root.isEmpty() && root == profile.datasetRoot().trimmed())
        return QStringLiteral("运行结果保存目录不能与训练数据目录相同。请留空使用独立默认目录。");
    // The overrides replace the profile's own recording plan for this check.
    return validateLeRobotRecordingProfile(
        profile.copyWith({.datasetRepoId = repoId, .datasetRoot = root, .numEpisodes = 1, .resetTimeSeconds = 0}));
}
