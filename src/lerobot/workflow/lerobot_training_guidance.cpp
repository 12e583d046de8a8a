#include "lerobot/workflow/lerobot_training_guidance.h"

namespace {

// Duration labels for one kind of run on "cuda", "mps" and the CPU.
struct DurationRow {
    const char *cuda;
    const char *mps;
    const char *cpu;
};

constexpr DurationRow kSmolVlaQuick{"快速体验通常需要 1-4 小时", "快速体验通常需要 2-8 小时",
                                    "当前 CPU 不支持本机 SmolVLA 训练"};
constexpr DurationRow kSmolVlaFull{"完整训练通常需要 8 小时以上", "完整训练通常需要 12 小时以上",
                                   "当前 CPU 不支持本机 SmolVLA 训练"};
constexpr DurationRow kActQuick{"快速体验通常需要 15-60 分钟", "快速体验通常需要 30-120 分钟",
                                "快速体验在 CPU 上通常需要数小时"};
constexpr DurationRow kActStandard{"标准训练通常需要 1-4 小时", "标准训练通常需要 3-8 小时",
                                   "标准训练在 CPU 上可能超过 12 小时"};
constexpr DurationRow kActThorough{"充分训练通常需要 2-8 小时", "充分训练通常需要 6 小时以上",
                                   "充分训练在 CPU 上可能超过 1 天"};

constexpr qint64 kThoroughActSteps = 200000;

} // namespace

LeRobotTrainingGuidance buildLeRobotTrainingGuidance(const LeRobotProfile &profile, const QString &device)
{
    const bool smolVla = profile.policyType() == LeRobotPolicyType::smolVla;
    const qint64 quickThreshold = smolVla ? 2000 : 10000;
    const bool quick = profile.trainingSteps() <= quickThreshold;

    const char *title = nullptr;
    if (smolVla) {
        // SmolVLA cannot train on the CPU at all; any other device text is taken as MPS.
        const DurationRow &row = quick ? kSmolVlaQuick : kSmolVlaFull;
        title = device == QStringLiteral("cuda") ? row.cuda : device == QStringLiteral("cpu") ? row.cpu : row.mps;
    } else {
        const DurationRow &row = quick                                          ? kActQuick
                                 : profile.trainingSteps() >= kThoroughActSteps ? kActThorough
                                                                                : kActStandard;
        title = device == QStringLiteral("cuda") ? row.cuda : device == QStringLiteral("mps") ? row.mps : row.cpu;
    }
    const QString label = QString::fromUtf8(title);
    return {label,
            label + QStringLiteral("。实际时间会随电脑性能、相机数量和数据量变化；开始后会按真实速度显示预计剩余时间。"),
            !quick};
}
