/*
 * Turns the shared state into the arm check screen and runs the two servo commands as coroutines.
 * Both commands first make sure the arm's port is there, then run through the state's task and
 * write the outcome to the profile as a flag for that arm. The view reads those flags back to
 * label and enable its buttons, so a save is what moves the screen on. The order of follower
 * before leader is kept by that enabling; the coroutines take whichever arm they are given.
 */
#include "lerobot/experience/lerobot_motor_step.h"

#include "lerobot/commands/lerobot_command_builder.h"
#include "lerobot/devices/lerobot_motor_check_result.h"
#include "lerobot/experience/lerobot_command_step_view.h"
#include "lerobot/experience/lerobot_experience_state.h"
#include "lerobot/experience/lerobot_failure_invalidation.h"
#include "lerobot/experience/lerobot_safety_dialogs.h"

#include <QPointer>

LeRobotMotorStep::LeRobotMotorStep(LeRobotExperienceState &state, QObject *parent) : QObject(parent), state_(state)
{
    // The view draws on the profile as well as on the command feedback, so either signal has to
    // make QML read the property again.
    connect(&state_, &LeRobotExperienceState::changed, this, &LeRobotMotorStep::changed);
    connect(&state_, &LeRobotExperienceState::feedbackChanged, this, &LeRobotMotorStep::changed);
}

QVariantMap LeRobotMotorStep::view() const
{
    return leRobotMotorStepView(leRobotArmStepInputs(state_));
}

QVariantMap leRobotMotorStepView(const LeRobotArmStepInputs &inputs)
{
    const LeRobotProfile &profile = inputs.profile;
    const bool follower = profile.followerMotorsConfigured();
    const bool leader = profile.leaderMotorsConfigured();
    // Starts from a copy of the shared command feedback; what is not set below reaches the map
    // unchanged.
    LeRobotCommandStepView step = inputs.feedback;
    step.title = QStringLiteral("机械臂检查");
    step.subtitle = QStringLiteral("先检查从臂，再检查主臂。软件只读取两台机械臂的 6 个舵机，不会改写整机参数。");
    step.ready = leRobotArmPortsReady(profile, inputs.portsAvailable);
    step.attention = leRobotArmPortsBlockingMessage(profile, inputs.portsAvailable, inputs.portIdentityIssue);
    step.primaryLabel = follower ? QStringLiteral("从臂检查通过") : QStringLiteral("第一步：检查从臂连接");
    step.primaryEnabled = !follower;
    step.secondaryLabel = leader ? QStringLiteral("主臂检查通过") : QStringLiteral("第二步：检查主臂连接");
    // With neither arm checked just the first button works, with the follower checked just the
    // second, and with both checked neither.
    step.secondaryEnabled = follower && !leader;

    QVariantMap map = step.toMap();
    const std::optional<LeRobotFailureHint> &hint = inputs.failureHint;
    // Other kinds of failure leave this map empty, so no servo card appears for them. The default
    // text stands in when the hint carries no guidance.
    map[QStringLiteral("recovery")] =
        hint && hint->kind == LeRobotFailureKind::motorUnavailable
        ? leRobotRecoveryCardMap(QStringLiteral("lerobot-motor-recovery-card"), QStringLiteral("检查舵机连接"),
                                 hint->guidance.value_or(
                                     QStringLiteral("请先关闭机械臂电源，检查舵机串联线和插头，再重新通电检查。")))
        : QVariantMap();
    map[QStringLiteral("resetEnabled")] = !inputs.runningCommandId.has_value();
    return map;
}

QCoro::Task<> LeRobotMotorStep::runMotorCheck(bool leader)
{
    // The step can be destroyed while the coroutine is suspended, so self is tested after each
    // co_await before a member is used.
    QPointer<LeRobotMotorStep> self(this);
    // Asks for the arm in question alone: leader true gives (false, true), so the follower may
    // stay unplugged.
    auto guarding = state_.ensurePortsConnected(!leader, leader);
    if (!co_await guarding || !self)
        co_return;
    const LeRobotCommandBuilder commands(*state_.services().runtimePaths, *state_.services().workspacePaths);
    const LeRobotCommandSpec spec = commands.checkMotors(state_.profile(), leader);
    auto running = state_.task()->run(spec);
    const std::optional<LeRobotCommandResult> result = co_await running;
    // Without a result or with a nonzero exit code nothing is saved here, and the flags stay as
    // they were.
    if (!self || state_.disposed() || !result || result->exitCode != 0)
        co_return;

    const QString arm = leRobotArmName(leader);
    // The report is looked for in both streams. The newline keeps an unfinished last line of
    // output from running into the first error line.
    const std::optional<LeRobotMotorCheckResult> check =
        parseLeRobotMotorCheckResult(result->standardOutput() + u'\n' + result->standardError());
    if (check && check->isValidFor(leader)) {
        state_.saveProfile(state_.profile().copyWith(leader ? LeRobotProfileChanges{.leaderMotorsConfigured = true}
                                                            : LeRobotProfileChanges{.followerMotorsConfigured = true}));
        state_.task()->setStatus(arm + QStringLiteral("连接正常，已检测到全部 6 个舵机。"), false);
        co_return;
    }
    // Exit 0 without all six servos of this arm: not passed, and what follows locks again.
    state_.saveProfile(state_.profile().copyWith(leRobotMotorCheckInvalidation(spec.id)));
    // The save goes through the shared state, so disposal is tested again before its task is used.
    if (state_.disposed())
        co_return;
    // The kind motorUnavailable is what leRobotMotorStepView looks for to show the recovery card.
    state_.task()->setFailureHint(
        LeRobotFailureHint{QStringLiteral("机械臂检查结果不完整。"),
                           QStringLiteral("OrvexDeck 未确认全部 6 个舵机均已响应，因此不会将本次检查标记为通过。"),
                           LeRobotFailureKind::motorUnavailable});
    QString message;
    // Tells apart no readable report, the right arm with too few servos (a count of 4 shows as
    // "4/6"), and a report from the other arm, which points to swapped ports.
    if (!check)
        message = QStringLiteral("没有收到完整的舵机检查结果。请保持机械臂供电和 USB 连接后重试。");
    else if (check->role == (leader ? QLatin1String("leader") : QLatin1String("follower")))
        message = QStringLiteral("仅确认到 ") + QString::number(check->motorCount)
            + QStringLiteral("/6 个舵机，请关闭电源并检查舵机串联线后重试。");
    else
        message = QStringLiteral("检查结果与当前机械臂不匹配。请返回“绑定串口”重新确认主臂和从臂。");
    state_.task()->setStatus(message, true);
}

QCoro::Task<> LeRobotMotorStep::runSetupMotors(bool leader)
{
    QPointer<LeRobotMotorStep> self(this);
    auto guarding = state_.ensurePortsConnected(!leader, leader);
    if (!co_await guarding || !self)
        co_return;
    // Asked after the port check and before the command is built, so a refusal ends the run with
    // no servo id written.
    auto confirming = state_.safety()->ask(leRobotMotorSetupSafetyDialog(leader));
    if (!co_await confirming || !self || state_.disposed())
        co_return;
    const LeRobotCommandBuilder commands(*state_.services().runtimePaths, *state_.services().workspacePaths);
    auto running = state_.task()->run(commands.setupMotors(state_.profile(), leader));
    const std::optional<LeRobotCommandResult> result = co_await running;
    if (!self || state_.disposed() || !result || result->exitCode != 0)
        co_return;
    // The ids were written one by one as the tool asked: the arm counts as checked.
    state_.saveProfile(state_.profile().copyWith(leader ? LeRobotProfileChanges{.leaderMotorsConfigured = true}
                                                        : LeRobotProfileChanges{.followerMotorsConfigured = true}));
}
