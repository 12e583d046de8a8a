/*
 * Holds the tables of workflow steps and workbench sections and decides at which step the user
 * continues. The state of a profile becomes a set of completed task indices, the lowest gap in
 * that set names the blocking task, and the resume decision compares this task with the saved
 * step. A step's index is its position in leRobotSteps(); the section table, the switch over step
 * indices and the completion checks repeat these numbers, so reordering the steps means changing
 * them all together.
 */
#include "lerobot/experience/lerobot_workflow_steps.h"

const QList<LeRobotStep> &leRobotSteps()
{
    // Built once on the first call, so the returned reference stays valid and later calls cost
    // nothing.
    static const QList<LeRobotStep> steps{
        {QStringLiteral("product"), QStringLiteral("设备配对"), 0xE1BB},
        {QStringLiteral("ports"), QStringLiteral("绑定串口"), 0xE356},
        {QStringLiteral("camera"), QStringLiteral("绑定摄像机"), 0xE1A5},
        {QStringLiteral("motors"), QStringLiteral("机械臂检查"), 0xE0A9},
        {QStringLiteral("calibration"), QStringLiteral("校准验证"), 0xE29A},
        {QStringLiteral("teleop"), QStringLiteral("遥操作验证"), 0xE0DF},
        {QStringLiteral("record"), QStringLiteral("采集"), 0xE345},
        {QStringLiteral("dataset"), QStringLiteral("数据集"), 0xE0AD},
        {QStringLiteral("train"), QStringLiteral("训练"), 0xE3C6},
        {QStringLiteral("evaluate"), QStringLiteral("运行"), 0xE080},
    };
    return steps;
}

int leRobotStepIndexOf(const QString &id)
{
    const QList<LeRobotStep> &steps = leRobotSteps();
    for (int i = 0; i < steps.size(); ++i) {
        if (steps[i].id == id)
            return i;
    }
    // Also the answer for an empty id; leRobotSectionOfStep() maps -1 to the config section.
    return -1;
}

const QList<LeRobotWorkspaceSection> &leRobotWorkspaceSections()
{
    static const QList<LeRobotWorkspaceSection> sections{
        LeRobotWorkspaceSection::config, LeRobotWorkspaceSection::record, LeRobotWorkspaceSection::dataset,
        LeRobotWorkspaceSection::train, LeRobotWorkspaceSection::run};
    return sections;
}

const LeRobotSectionInfo &leRobotSectionInfo(LeRobotWorkspaceSection section)
{
    // The rows must follow the order of the enum, because the section's numeric value is the row
    // index. The config row selects -1 but stores "product", which is step 0; the resume decision
    // turns 0 back into -1.
    static const QList<LeRobotSectionInfo> infos{
        {QStringLiteral("config"), QStringLiteral("配置"), 0xE29A, QStringLiteral("lerobot-nav-config"), -1,
         QStringLiteral("product")},
        {QStringLiteral("record"), QStringLiteral("采集"), 0xE064, QStringLiteral("lerobot-nav-record"), 6,
         QStringLiteral("record")},
        {QStringLiteral("dataset"), QStringLiteral("数据集"), 0xE0AD, QStringLiteral("lerobot-nav-dataset"), 7,
         QStringLiteral("dataset")},
        {QStringLiteral("train"), QStringLiteral("训练"), 0xE412, QStringLiteral("lerobot-nav-train"), 8,
         QStringLiteral("train")},
        {QStringLiteral("run"), QStringLiteral("运行"), 0xE13C, QStringLiteral("lerobot-nav-run"), 9,
         QStringLiteral("evaluate")},
    };
    return infos[int(section)];
}

LeRobotWorkspaceSection leRobotSectionOfStep(int stepIndex)
{
    switch (stepIndex) {
    case 6:
        return LeRobotWorkspaceSection::record;
    case 7:
        return LeRobotWorkspaceSection::dataset;
    case 8:
        return LeRobotWorkspaceSection::train;
    case 9:
        return LeRobotWorkspaceSection::run;
    // Covers the configuration tasks 0 to 5 as well as -1 and indices beyond the last step.
    default:
        return LeRobotWorkspaceSection::config;
    }
}

QSet<int> completedLeRobotConfigurationSteps(const LeRobotProfile &profile, bool portsAvailable)
{
    QSet<int> done;
    if (profile.devicePairingConfirmed())
        done.insert(0);
    // portsAvailable comes from the caller, so this task can drop out of the set while the profile
    // itself is unchanged.
    if (profile.hasPorts() && !profile.hasDuplicatePorts() && portsAvailable)
        done.insert(1);
    if (profile.hasConfiguredCameras())
        done.insert(2);
    // Follower and leader must both be done; one arm alone leaves the task open, here and for the
    // calibration below.
    if (profile.followerMotorsConfigured() && profile.leaderMotorsConfigured())
        done.insert(3);
    if (profile.followerCalibrated() && profile.leaderCalibrated())
        done.insert(4);
    if (profile.teleopVerified())
        done.insert(5);
    return done;
}

namespace {

std::optional<int> firstIncompleteIndexIn(const QSet<int> &completed)
{
    // Finds the first gap, not the highest completed task: {0, 1, 3} gives 2. Indices from 6 on
    // are never looked at.
    for (int i = 0; i < kLeRobotConfigurationTaskCount; ++i) {
        if (!completed.contains(i))
            return i;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> firstIncompleteLeRobotConfigurationIndex(const LeRobotProfile &profile, bool portsAvailable)
{
    return firstIncompleteIndexIn(completedLeRobotConfigurationSteps(profile, portsAvailable));
}

int nextIncompleteLeRobotConfigurationIndex(const QSet<int> &completed)
{
    // With all tasks complete this falls back to 6 - 1 = 5, so the caller gets a valid task index
    // in every case.
    return firstIncompleteIndexIn(completed).value_or(kLeRobotConfigurationTaskCount - 1);
}

LeRobotResumeDecision leRobotProfileResumeDecision(const LeRobotProfile &profile, int savedStepIndex,
                                                   std::optional<bool> portsAvailable)
{
    // For 0 and -1 no earlier task exists that could send the user back.
    if (savedStepIndex > 0) {
        // Ports not listed yet count as present; the listing may move the user back later.
        const std::optional<int> first =
            firstIncompleteLeRobotConfigurationIndex(profile, portsAvailable.value_or(true));
        // Only a gap before the saved step moves the user: saved 8 with task 4 open opens 4 with a
        // message, while saved 3 with task 4 open stays at 3. An equal index stays too, without a
        // message. savedStepIndex must be below the number of steps, since it is used to look up a
        // title.
        if (first && *first < savedStepIndex) {
            const QList<LeRobotStep> &steps = leRobotSteps();
            return {*first, QStringLiteral("检测到上次停留在“%1”，恢复时“%2”尚未完成。OrvexDeck 已返回此步骤，"
                                           "按当前页面完成后即可继续后续流程。")
                                .arg(steps[savedStepIndex].title, steps[*first].title)};
        }
    }
    return {savedStepIndex >= 1 ? savedStepIndex : -1, std::nullopt};
}

QString leRobotBlockedTaskNotice(int requestedIndex, int blockingIndex)
{
    // Both indices are used unchecked, so they must be real step indices; a -1 from
    // leRobotStepIndexOf() must not get here.
    const QList<LeRobotStep> &steps = leRobotSteps();
    return QStringLiteral("“%1”需要先完成“%2”。OrvexDeck 已为你打开当前必须完成的步骤，完成后会自动解锁后续配置。")
        .arg(steps[requestedIndex].title, steps[blockingIndex].title);
}
