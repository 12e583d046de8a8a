/*
 * Holds the label, description and step counts of each training preset, and finds the preset that
 * matches a profile's policy and step count. The lookups go through entry, and stepsFor picks the
 * step column for the policy.
 */
#include "lerobot/profile/lerobot_training_preset.h"

#include "lerobot/profile/lerobot_profile.h"

namespace {

struct PresetEntry {
    LeRobotTrainingPreset value;
    const char *label;
    const char *description;
    qint64 actSteps;
    qint64 smolVlaSteps;
};

// Rows are looked up by the enum's numeric value, so their order must match the enumerators.
constexpr std::array<PresetEntry, 4> kTable{{
    {LeRobotTrainingPreset::quickExperience, "快速体验", "先验证完整训练流程", 10000, 2000},
    {LeRobotTrainingPreset::standard, "标准训练", "兼顾效果与训练时间", 100000, 20000},
    {LeRobotTrainingPreset::thorough, "充分训练", "用于追求更稳定的效果", 200000, 50000},
    {LeRobotTrainingPreset::custom, "自定义", "使用高级设置中的训练步数", 0, 0},
}};

const PresetEntry &entry(LeRobotTrainingPreset preset) { return kTable.at(std::size_t(preset)); }

} // namespace

QString label(LeRobotTrainingPreset preset) { return QString::fromUtf8(entry(preset).label); }
QString description(LeRobotTrainingPreset preset) { return QString::fromUtf8(entry(preset).description); }
qint64 actSteps(LeRobotTrainingPreset preset) { return entry(preset).actSteps; }
qint64 smolVlaSteps(LeRobotTrainingPreset preset) { return entry(preset).smolVlaSteps; }

qint64 stepsFor(LeRobotTrainingPreset preset, LeRobotPolicyType policyType)
{
    return policyType == LeRobotPolicyType::smolVla ? smolVlaSteps(preset) : actSteps(preset);
}

LeRobotTrainingPreset leRobotTrainingPresetFromProfile(const LeRobotProfile &profile)
{
    // Only the step count is compared: 20000 steps are standard under smolVla but custom under
    // act, and changed save or log intervals make no difference.
    for (LeRobotTrainingPreset preset : kLeRobotTrainingPresets) {
        if (preset == LeRobotTrainingPreset::custom)
            break;
        if (stepsFor(preset, profile.policyType()) == profile.trainingSteps())
            return preset;
    }
    return LeRobotTrainingPreset::custom;
}
