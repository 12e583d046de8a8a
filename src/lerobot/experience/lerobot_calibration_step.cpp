/*
 * Runs the calibration of the two arms and the sampling of their reach, and describes both to the
 * screen as maps. The view is built afresh from the state's inputs, and the state's change signals
 * are passed on so that it can be read again. The coroutines share one order: check the ports, ask
 * for confirmation, run the command, and use its result only if this step and the state are still
 * there. Calibration records its outcome in the profile, from which the view works out which arm
 * comes next.
 */
#include "lerobot/experience/lerobot_calibration_step.h"

#include "lerobot/commands/lerobot_command_builder.h"
#include "lerobot/devices/lerobot_calibration_inspection.h"
#include "lerobot/devices/lerobot_joint_limits_result.h"
#include "lerobot/experience/lerobot_command_step_view.h"
#include "lerobot/experience/lerobot_experience_state.h"
#include "lerobot/experience/lerobot_failure_invalidation.h"
#include "lerobot/experience/lerobot_safety_dialogs.h"

#include <QPointer>
#include <QVariantList>

namespace {

const QString kPoseCaption = QStringLiteral("手柄朝左，肩部接近竖直，前臂水平伸出；开始前用手托住机械臂。");

// Common shape of the arm pictures. The semantic label is put together from title and caption, so
// it follows when either changes.
QVariantMap picture(const QString &id, const QString &asset, const QString &title, const QString &caption,
                    int height)
{
    return {{QStringLiteral("id"), id},       {QStringLiteral("imageAsset"), asset},
            {QStringLiteral("title"), title}, {QStringLiteral("description"), caption},
            {QStringLiteral("semanticLabel"), title + QStringLiteral("。") + caption},
            {QStringLiteral("aspectRatio"), 4.0 / 3.0}, {QStringLiteral("maxImageHeight"), height}};
}

QVariantMap followerPicture(const QString &caption, int height)
{
    return picture(QStringLiteral("so101-calibration-follower"),
                   QStringLiteral("assets/images/lerobot/soarm101/so101_calibration_follower.jpg"),
                   QStringLiteral("从臂校准中位"), caption, height);
}

QVariantMap leaderPicture(const QString &caption, int height)
{
    return picture(QStringLiteral("so101-calibration-leader"),
                   QStringLiteral("assets/images/lerobot/soarm101/so101_calibration_leader.jpg"),
                   QStringLiteral("主臂校准中位"), caption, height);
}

} // namespace

// Builds the guide for one arm, or for both once both are calibrated. The profile and the running
// command choose the arm, and the prompt chooses the current row.
QVariantMap leRobotCalibrationGuide(const LeRobotProfile &profile, const std::optional<QString> &runningCommandId,
                                    std::optional<LeRobotPromptKind> promptKind)
{
    const bool both = profile.followerCalibrated() && profile.leaderCalibrated();
    // A running command outranks the profile unless both arms are done. With the follower
    // calibrated and the leader not, the guide shows the leader when idle but the follower while
    // calibrate.follower runs. With neither calibrated and nothing running it shows the follower.
    const bool leader = !both
        && (runningCommandId == QLatin1String("calibrate.leader")
            || (runningCommandId != QLatin1String("calibrate.follower") && profile.followerCalibrated()
                && !profile.leaderCalibrated()));
    QString target;
    QVariantList pictures;
    QString armId;
    if (both) {
        target = QStringLiteral("主臂和从臂");
        pictures = {followerPicture(QStringLiteral("夹爪朝左，肩部接近竖直，前臂水平伸出；线缆保持自然松弛。"), 240),
                    leaderPicture(QStringLiteral("手柄朝左，关节姿态与从臂对应；开始前用手托住机械臂。"), 240)};
        armId = profile.robotId() + QStringLiteral(" / ") + profile.teleopId();
    } else if (leader) {
        target = QStringLiteral("主臂");
        pictures = {leaderPicture(kPoseCaption, 300)};
        armId = profile.teleopId();
    } else {
        target = QStringLiteral("从臂");
        pictures = {followerPicture(kPoseCaption, 300)};
        armId = profile.robotId();
    }
    // No prompt, or one of another kind, stays at the first row. A range prompt gives 1, so the
    // rows read done, current, later.
    const int current = promptKind == LeRobotPromptKind::calibrationRange ? 1
        : promptKind == LeRobotPromptKind::calibrationSaved               ? 2
                                                                          : 0;
    const QStringList titles{QStringLiteral("摆好 L 形中位姿势"), QStringLiteral("逐关节记录完整行程"),
                             QStringLiteral("保存并自动复用")};
    const QStringList details{
        QStringLiteral("底座朝正前，上臂接近竖直，前臂接近水平；腕部与前臂成直线，夹爪保持半开。"),
        QStringLiteral("依次移动底座旋转、肩部、肘部、腕部俯仰和夹爪到两端。腕部旋转无需操作，会使用完整一圈范围。"),
        QStringLiteral("校准会保存到机械臂 ID“") + armId + QStringLiteral("”。以后保持该 ID 不变，无需每次重新校准。")};
    QVariantList rows;
    for (int i = 0; i < 3; ++i) {
        // With both arms calibrated every row is done, whatever the prompt says.
        const QString state = both || i < current ? QStringLiteral("done")
            : i == current                        ? QStringLiteral("current")
                                                  : QStringLiteral("later");
        rows.append(QVariantMap{{QStringLiteral("number"), i + 1},
                                {QStringLiteral("state"), state},
                                {QStringLiteral("title"), titles[i]},
                                {QStringLiteral("detail"), details[i]}});
    }
    return {{QStringLiteral("target"), target},
            {QStringLiteral("heading"), QStringLiteral("校准动作指南 · ") + target},
            {QStringLiteral("text"),
             QStringLiteral("进入动作校准后会关闭舵机力矩。请用手托住机械臂，缓慢移动，不要用力撞击机械限位。")},
            {QStringLiteral("pictures"), pictures},
            {QStringLiteral("rows"), rows}};
}

// The state is kept by reference and must outlive this step. Its two signals are joined into one,
// so a listener needs only changed to know that the view may differ.
LeRobotCalibrationStep::LeRobotCalibrationStep(LeRobotExperienceState &state, QObject *parent)
    : QObject(parent), state_(state)
{
    connect(&state_, &LeRobotExperienceState::changed, this, &LeRobotCalibrationStep::changed);
    connect(&state_, &LeRobotExperienceState::feedbackChanged, this, &LeRobotCalibrationStep::changed);
}

QVariantMap LeRobotCalibrationStep::view() const
{
    return leRobotCalibrationStepView(leRobotArmStepInputs(state_));
}

// Works from the inputs alone and changes no state, so the same inputs give the same map.
QVariantMap leRobotCalibrationStepView(const LeRobotArmStepInputs &inputs)
{
    const LeRobotProfile &profile = inputs.profile;
    // Both arms need a passed motor check here, even though only one is calibrated at a time.
    const bool canRun = leRobotArmPortsReady(profile, inputs.portsAvailable) && profile.followerMotorsConfigured()
        && profile.leaderMotorsConfigured();
    // Starts from a copy of the feedback, so whatever is not overwritten below, such as busy,
    // reaches the map as it was.
    LeRobotCommandStepView step = inputs.feedback;
    step.title = QStringLiteral("校准机械臂");
    step.subtitle = QStringLiteral("先校准从臂，再校准主臂。按画面提示缓慢移动所有关节到完整活动范围。");
    step.ready = canRun;
    step.attention = leRobotArmPortsBlockingMessage(profile, inputs.portsAvailable, inputs.portIdentityIssue);
    // A port problem takes precedence; the missing motor check is mentioned only when the ports
    // raise no message.
    if (!step.attention && !(profile.followerMotorsConfigured() && profile.leaderMotorsConfigured()))
        step.attention = QStringLiteral("请先完成从臂和主臂的连接检查。");
    step.primaryLabel = profile.followerCalibrated() ? QStringLiteral("从臂已校准") : QStringLiteral("第一步：校准从臂");
    // The buttons enforce follower first: while it is uncalibrated only the first is enabled, then
    // only the second until the leader is done, then neither.
    step.primaryEnabled = !profile.followerCalibrated();
    step.secondaryLabel =
        profile.leaderCalibrated() ? QStringLiteral("主臂已校准") : QStringLiteral("第二步：校准主臂");
    step.secondaryEnabled = profile.followerCalibrated() && !profile.leaderCalibrated();

    QVariantMap map = step.toMap();
    const std::optional<LeRobotFailureHint> &hint = inputs.failureHint;
    // Only a missing calibration fills the card; any other failure, or none, gives an empty map.
    // The hint's own guidance is preferred to the general text.
    map[QStringLiteral("recovery")] =
        hint && hint->kind == LeRobotFailureKind::calibrationMissing
        ? leRobotRecoveryCardMap(QStringLiteral("lerobot-calibration-recovery-card"), QStringLiteral("重新校准机械臂"),
                                 hint->guidance.value_or(QStringLiteral(
                                     "请使用当前机械臂 ID 重新完成从臂和主臂校准，再继续采集或运行。")))
        : QVariantMap();
    map[QStringLiteral("guide")] = leRobotCalibrationGuide(profile, inputs.runningCommandId, inputs.promptKind);
    // A blank model path is worded as the built-in model, while the path itself is passed on
    // untrimmed. The button doesn't wait for calibration, but unlike the step's ready flag it is
    // also off while a task is busy.
    map[QStringLiteral("jointLimits")] = QVariantMap{
        {QStringLiteral("text"),
         profile.jointLimitsUrdfPath().trimmed().isEmpty()
             ? QStringLiteral("已使用 OrvexDeck 内置的 SO-ARM101 结构模型。开始后缓慢移动所有关节，软件会自动记录可用活动范围。")
             : QStringLiteral("已使用自定义结构模型。开始后缓慢移动所有关节，软件会自动记录可用活动范围。")},
        {QStringLiteral("urdfPath"), profile.jointLimitsUrdfPath()},
        {QStringLiteral("targetFrame"), profile.jointLimitsTargetFrameName()},
        {QStringLiteral("fps"), profile.jointLimitsControlLoopFps()},
        {QStringLiteral("teleopSeconds"), profile.jointLimitsTeleopTimeSeconds()},
        {QStringLiteral("warmupSeconds"), profile.jointLimitsWarmupTimeSeconds()},
        {QStringLiteral("buttonEnabled"), canRun && !inputs.feedback.busy}};
    return map;
}

// Calibrates one arm and marks it calibrated only after its file has been inspected. Declining, a
// failed port check or an unsuccessful command returns without touching the profile.
QCoro::Task<> LeRobotCalibrationStep::runCalibration(bool leader)
{
    // This object may be destroyed during an await, so the weak pointer is tested after each one
    // before a member is used.
    QPointer<LeRobotCalibrationStep> self(this);
    // Only the flag of the arm being calibrated is set: false, true for the leader and true, false
    // for the follower.
    auto guarding = state_.ensurePortsConnected(!leader, leader);
    if (!co_await guarding || !self)
        co_return;
    auto confirming = state_.safety()->ask(leRobotCalibrationSafetyDialog(leader));
    // The order of the tests matters: self is read after the await has resumed, and state_ is
    // reached through this object, so it may be used only once self is known to be alive.
    if (!co_await confirming || !self || state_.disposed())
        co_return;
    // Built after the confirmation, so the command uses the profile as it stands then and not as
    // it was when the dialog opened.
    const LeRobotCommandBuilder commands(*state_.services().runtimePaths, *state_.services().workspacePaths);
    const LeRobotCommandSpec spec = commands.calibrate(state_.profile(), leader);
    auto running = state_.task()->run(spec);
    const std::optional<LeRobotCommandResult> result = co_await running;
    if (!self || state_.disposed() || !result || result->exitCode != 0)
        co_return;

    // The tool's success says nothing about the file: the arm counts as calibrated only
    // when the file it wrote holds all six joints.
    const QString arm = leRobotArmName(leader);
    const QString path = commands.resolveCalibrationFile(state_.profile(), leader);
    const LeRobotCalibrationInspection inspection = inspectSoArm101CalibrationFile(path);
    LeRobotTaskExecution &task = *state_.task();
    if (inspection.status == LeRobotCalibrationStatus::ready) {
        // The change names this arm's flag alone, so calibrating the leader makes no claim about
        // the follower.
        state_.saveProfile(state_.profile().copyWith(leader ? LeRobotProfileChanges{.leaderCalibrated = true}
                                                            : LeRobotProfileChanges{.followerCalibrated = true}));
        task.setStatus(arm + QStringLiteral("校准已保存，并验证了全部 6 个关节。"), false);
        task.appendLogLine(QStringLiteral("校准文件：") + path);
        co_return;
    }
    // A file that fails inspection withdraws what the profile claimed, chosen by the command's id.
    // This is saved before the messages are set, and disposal is tested again in between.
    state_.saveProfile(state_.profile().copyWith(leRobotCalibrationInvalidation(spec.id)));
    if (state_.disposed())
        co_return;
    // This kind is what makes the view show its recovery card.
    task.setFailureHint(LeRobotFailureHint{QStringLiteral("校准结果未通过验证。"), inspection.message,
                                           LeRobotFailureKind::calibrationMissing});
    task.setStatus(arm + QStringLiteral("校准未完成：") + inspection.message + QStringLiteral("请按画面提示重新校准。"),
                   true);
    task.appendLogLine(QStringLiteral("校准文件：") + path);
}

// Samples the reach with both arms in use, hence both port flags are set. The profile is left
// alone: the outcome goes to the task's status and log.
QCoro::Task<> LeRobotCalibrationStep::runJointLimits()
{
    QPointer<LeRobotCalibrationStep> self(this);
    auto guarding = state_.ensurePortsConnected(true, true);
    if (!co_await guarding || !self)
        co_return;
    auto confirming = state_.safety()->ask(leRobotMotionSafetyDialog(QStringLiteral("采样机械臂活动范围")));
    if (!co_await confirming || !self || state_.disposed())
        co_return;
    const LeRobotCommandBuilder commands(*state_.services().runtimePaths, *state_.services().workspacePaths);
    auto running = state_.task()->run(commands.findJointLimits(state_.profile()));
    const std::optional<LeRobotCommandResult> result = co_await running;
    if (!self || state_.disposed() || !result || result->exitCode != 0)
        co_return;
    std::optional<LeRobotJointLimitsResult> limits;
    try {
        // Standard error comes second and the parser takes the last marked line, so a marker there
        // wins over one in standard output.
        limits = parseLeRobotJointLimitsResult(result->standardOutput() + u'\n' + result->standardError());
    } catch (...) {
        limits.reset(); // an unreadable result line is no result
    }
    // A run that succeeded without a usable result line keeps the status the task already has.
    if (!limits)
        co_return;
    state_.task()->setStatus(limits->summary(), false);
    if (limits->savedPath)
        state_.task()->appendLogLine(QStringLiteral("活动范围结果已保存至：") + *limits->savedPath);
}

// Stores the text as given, without trimming. An unknown field returns before the save, so it
// causes no profile write.
void LeRobotCalibrationStep::setJointLimitsText(const QString &field, const QString &text)
{
    LeRobotProfileChanges changes;
    if (field == QLatin1String("urdfPath"))
        changes.jointLimitsUrdfPath = text;
    else if (field == QLatin1String("targetFrame"))
        changes.jointLimitsTargetFrameName = text;
    else
        return;
    state_.saveProfile(state_.profile().copyWith(changes));
}

void LeRobotCalibrationStep::setJointLimitsNumber(const QString &field, qint64 value)
{
    // Negative values are ignored and the stored number stays; zero is accepted for all three
    // fields.
    if (value < 0)
        return;
    // Only the field that matches is filled in, and an unknown name returns without saving.
    LeRobotProfileChanges changes;
    if (field == QLatin1String("fps"))
        changes.jointLimitsControlLoopFps = value;
    else if (field == QLatin1String("teleopSeconds"))
        changes.jointLimitsTeleopTimeSeconds = value;
    else if (field == QLatin1String("warmupSeconds"))
        changes.jointLimitsWarmupTimeSeconds = value;
    else
        return;
    state_.saveProfile(state_.profile().copyWith(changes));
}
