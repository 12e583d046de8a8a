/*
 * Offers a fixed catalogue of task presets and derives everything else from the profile's task
 * description. No selection is stored: a preset counts as selected when its description equals the
 * profile's trimmed one. Applying a preset writes that text into a copied profile, which a later
 * lookup then matches, and the warning and the option list both rest on this lookup.
 */
#include "lerobot/experience/lerobot_task_presets.h"

const QList<LeRobotTaskPreset> &leRobotTaskPresets()
{
    // Built once on the first call, so the returned reference stays valid. Changing a description
    // here deselects the preset for profiles that still hold the old text.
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
        // The match is exact, so a description edited by a single character selects no preset.
        if (preset.taskDescription == description)
            return preset;
    }
    return std::nullopt;
}

LeRobotProfile leRobotProfileWithTaskPreset(const LeRobotProfile &profile, const LeRobotTaskPreset &preset)
{
    // An id of nothing but spaces counts as missing and gets the default; any other id is passed
    // on untrimmed.
    const QString repoId = profile.datasetRepoId().trimmed().isEmpty() ? QStringLiteral("local/soarm101-first-experience")
                                                                        : profile.datasetRepoId();
    return profile.copyWith({.datasetRepoId = repoId, .taskDescription = preset.taskDescription});
}

QString leRobotTaskDescriptionDisplayName(const LeRobotProfile &profile)
{
    const QString description = profile.taskDescription().trimmed();
    return description.isEmpty() ? QStringLiteral("未设置任务描述") : description;
}

QVariantMap leRobotAdvancedTaskWarning(const LeRobotProfile &profile)
{
    const std::optional<LeRobotTaskPreset> preset = leRobotSelectedTaskPreset(profile);
    // A custom description gets no warning either, since it matches no preset.
    if (!preset || preset->recommended)
        return {};
    return {{QStringLiteral("title"), QStringLiteral("当前选择是进阶任务")},
            {QStringLiteral("message"),
             QStringLiteral("“") + preset->title
                 + QStringLiteral("”包含多类物体、多个目标区域或更大场景变化，需要更多且分布均衡的示范。首次体验建议先用单个方块完成固定区域抓放。")}};
}

QVariantList leRobotTaskPresetOptions(const LeRobotProfile &profile)
{
    const std::optional<LeRobotTaskPreset> selected = leRobotSelectedTaskPreset(profile);
    QVariantList options;
    // Options follow catalogue order, and with a custom description every "selected" is false.
    for (const LeRobotTaskPreset &preset : leRobotTaskPresets())
        options.append(QVariantMap{{QStringLiteral("id"), preset.id},
                                   {QStringLiteral("title"), preset.title},
                                   {QStringLiteral("detail"), preset.taskDescription},
                                   {QStringLiteral("badge"), preset.recommended ? QStringLiteral("推荐") : QStringLiteral("进阶")},
                                   {QStringLiteral("recommended"), preset.recommended},
                                   {QStringLiteral("selected"), selected && selected->id == preset.id}});
    return options;
}
