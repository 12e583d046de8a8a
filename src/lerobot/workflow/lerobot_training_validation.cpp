#include "lerobot/workflow/lerobot_training_validation.h"

#include "lerobot/workflow/lerobot_hub_repository_id.h"

#include <cmath>

namespace {

bool isPositiveFiniteNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) && value > 0;
}

} // namespace

std::optional<QString> validateLeRobotTrainingProfile(const LeRobotProfile &p)
{
    struct Rule {
        bool fails;
        const char *message;
    };
    const Rule rules[] = {
        {p.outputDirectory().trimmed().isEmpty(), "训练结果保存位置为空。请恢复默认输出目录后重试。"},
        {p.trainingSteps() < 1, "训练步数必须大于 0。首次体验建议选择“快速体验”。"},
        {p.batchSize() < 1, "Batch Size 必须大于 0。请恢复当前策略的默认参数。"},
        {p.saveFrequency() < 1, "进度保存间隔必须大于 0。请恢复默认训练档位。"},
        // A run that saves only at its end leaves nothing to resume after an interruption.
        {p.trainingSteps() > 1 && p.saveFrequency() >= p.trainingSteps(),
         "进度保存间隔必须小于总训练步数，否则中断前不会生成可恢复进度。"},
        {p.evalFrequency() < 0, "评估频率不能小于 0。填 0 可以关闭训练中评估。"},
        {p.logFrequency() < 1, "日志频率必须大于 0。请恢复默认训练档位。"},
        {p.numWorkers() < 0, "数据加载线程不能小于 0。性能较低的电脑可以填 0。"},
        {!isPositiveFiniteNumber(p.learningRate()), "学习率格式无效。ACT 推荐 1e-5，SmolVLA 推荐 1e-4。"},
        {p.chunkSize() < 1, "Chunk Size 必须大于 0。请恢复当前策略的默认参数。"},
        {p.actionSteps() < 1, "Action Steps 必须大于 0。请恢复当前策略的默认参数。"},
        {p.actionSteps() > p.chunkSize(), "Action Steps 不能大于 Chunk Size。请减小动作步数或恢复默认参数。"},
        {p.policyType() == LeRobotPolicyType::smolVla && !isLeRobotHubRepositoryId(p.smolVlaBaseModel()),
         "SmolVLA 基座模型需填 Hub 仓库 ID（如 lerobot/smolvla_base），不支持本地路径。点击“恢复推荐参数”可回到默认模型。"},
    };
    for (const Rule &rule : rules)
        if (rule.fails)
            return QString::fromUtf8(rule.message);
    return std::nullopt;
}
