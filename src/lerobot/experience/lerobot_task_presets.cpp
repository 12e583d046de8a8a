#include "lerobot/experience/lerobot_task_presets.h"

const QList<LeRobotTaskPreset> &leRobotTaskPresets()
{
    static const QList<LeRobotTaskPreset> presets{
        {QStringLiteral("pick-and-place"), QStringLiteral("抓取并放置"), QStringLiteral("抓取方块并放入指定区域"), true},
        {QStringLiteral("sort-objects"), QStringLiteral("物品分类"), QStringLiteral("根据物品类别将它们放入对应区域"), false},
        {QStringLiteral("tidy-workspace"), QStringLiteral("整理桌面"), QStringLiteral("将桌面上的目标物品移动到收纳区域"),
         false},
    };
    return presets;
}

std::optional<LeRobotTaskPreset> leRobotSelectedTaskPreset(const LeRobotProfile &profile)
{
    const QString description = profile.taskDescription().trimmed();
    for (const LeRobotTaskPreset &preset : leRobotTaskPresets()) {
        if (preset.taskDescription == description)
            return preset;
    }
    return std::nullopt;
}

LeRobotProfile leRobotProfileWithTaskPreset(const LeRobotProfile &profile, const LeRobotTaskPreset &preset)
{
    const QString repoId = profile.datasetRepoId().trimmed().isEmpty() ? QStringLiteral("local/soarm101-first-experience")
                                                                        : profile.datasetRepoId();
    return profile.copyWith({.datasetRepoId = repoId, .taskDescription = preset.taskDescription});
}

QString leRobotTaskDescriptionDisplayName(const LeRobotProfile &profile)
{
    const QString description = profile.taskDescription().trimmed();
    return description.isEmpty() ? QStringLiteral("未设置任务描述") : description;
}
