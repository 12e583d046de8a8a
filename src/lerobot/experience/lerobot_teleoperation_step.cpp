/*
 * Guides the teleoperation check from readiness to verification. Free functions judge a snapshot
 * of inputs and turn it into the map the view shows, while the step object carries out the
 * actions. A run passes the port guard, the camera guard and a safety dialog before old ticks are
 * cleared and the command starts, and each of them can end it. During the run setCheck stores
 * ticks in the shared state, and confirm stops the run as a verification once all are there. The
 * step holds no data of its own beyond the reference to that state.
 */
#include "lerobot/experience/lerobot_teleoperation_step.h"

#include "lerobot/commands/lerobot_command_builder.h"
#include "lerobot/experience/lerobot_command_step_view.h"
#include "lerobot/experience/lerobot_experience_state.h"
#include "lerobot/experience/lerobot_safety_dialogs.h"

#include <QPointer>
#include <QVariantList>

namespace {

struct CheckText {
    LeRobotTeleoperationCheck check;
    const char *title;
    const char *detail;
};

// The row order is the display order and also the index setCheck receives. The number of rows has
// to equal leRobotTeleoperationCheckCount, because setCheck bounds its index by that constant and
// confirm waits for that many distinct ticks.
const CheckText kChecks[] = {
    {LeRobotTeleoperationCheck::base, "底座左右旋转方向一致", "轻微左右转动主臂底座，确认从臂同方向响应。"},
    {LeRobotTeleoperationCheck::shoulderAndElbow, "肩部和肘部抬升方向一致",
     "分别小幅移动肩部和肘部，不要一次拉到机械限位。"},
    {LeRobotTeleoperationCheck::wrist, "腕部俯仰与旋转方向一致", "分别检查腕部上下俯仰和左右旋转。"},
    {LeRobotTeleoperationCheck::gripper, "夹爪可以同步开合", "缓慢开合主臂夹爪，确认从臂夹爪同步。"},
    {LeRobotTeleoperationCheck::stability, "全程平稳且没有碰撞风险", "确认无持续抖动、异常噪声、线缆拉扯或即将碰撞。"},
};

// Only an enabled camera named "front" counts, ignoring case and surrounding spaces: " Front "
// passes, "wrist" does not.
bool hasEnvironmentCamera(const LeRobotProfile &profile)
{
    for (const LeRobotCameraConfig &camera : profile.enabledCameras()) {
        if (camera.name.trimmed().toLower() == QLatin1String("front"))
            return true;
    }
    return false;
}

} // namespace

LeRobotTeleoperationStep::LeRobotTeleoperationStep(LeRobotExperienceState &state, QObject *parent)
    : QObject(parent), state_(state)
{
    // view has a single notify signal, so both state signals are forwarded to it; a change
    // announced only through feedbackChanged would otherwise leave the bound view stale.
    connect(&state_, &LeRobotExperienceState::changed, this, &LeRobotTeleoperationStep::changed);
    connect(&state_, &LeRobotExperienceState::feedbackChanged, this, &LeRobotTeleoperationStep::changed);
}

bool LeRobotTeleoperationStep::teleoperationRunning() const
{
    return state_.task()->isRunning(QStringLiteral("teleoperate.start"));
}

bool leRobotCanStartTeleoperation(const LeRobotArmStepInputs &inputs)
{
    const LeRobotProfile &profile = inputs.profile;
    return !inputs.feedback.busy && leRobotArmPortsReady(profile, inputs.portsAvailable)
        && profile.camerasConfigured() && hasEnvironmentCamera(profile) && profile.followerMotorsConfigured()
        && profile.leaderMotorsConfigured() && profile.followerCalibrated() && profile.leaderCalibrated();
}

// The first unmet requirement wins, in the order ports, cameras, motors, calibration, so the user
// is sent to the earliest gap. Being busy yields no message here, although it does make
// leRobotCanStartTeleoperation false.
std::optional<QString> leRobotTeleoperationReadinessMessage(const LeRobotArmStepInputs &inputs)
{
    const LeRobotProfile &profile = inputs.profile;
    if (!profile.hasPorts() || profile.hasDuplicatePorts())
        return QStringLiteral("请先为主臂和从臂绑定两个不同的串口。");
    if (!inputs.portsAvailable)
        return leRobotArmPortsBlockingMessage(profile, false, inputs.portIdentityIssue);
    if (!profile.camerasConfigured() || !hasEnvironmentCamera(profile))
        return QStringLiteral("请先检测相机并指定至少一路环境相机；从臂相机不能替代环境相机。");
    if (!profile.followerMotorsConfigured() || !profile.leaderMotorsConfigured())
        return QStringLiteral("请先按顺序检查从臂和主臂的舵机连接。");
    if (!profile.followerCalibrated() || !profile.leaderCalibrated())
        return QStringLiteral("请先按顺序完成从臂和主臂校准。");
    return std::nullopt;
}

QVariantMap LeRobotTeleoperationStep::view() const
{
    return leRobotTeleoperationStepView(leRobotArmStepInputs(state_));
}

QVariantMap leRobotTeleoperationStepView(const LeRobotArmStepInputs &inputs)
{
    const LeRobotProfile &profile = inputs.profile;
    LeRobotCommandStepView step = inputs.feedback;
    step.title = QStringLiteral("遥操作验证");
    step.subtitle = QStringLiteral("缓慢移动主臂，确认从臂方向一致、动作平稳且不会碰撞。确认正常后完成验证。");
    // The readiness speaks of what the step needs; a running task already keeps its
    // buttons off, and "not ready" would send a user mid-run back to the ports.
    LeRobotArmStepInputs idle = inputs;
    idle.feedback.busy = false;
    step.ready = leRobotCanStartTeleoperation(idle);
    step.attention = leRobotTeleoperationReadinessMessage(inputs);
    step.primaryLabel = profile.teleopVerified() ? QStringLiteral("重新验证遥操作") : QStringLiteral("开始遥操作");
    step.primaryEnabled = true;
    // The prompt slot holds the confirm button instead of prompt answers.
    step.promptLabel.reset();
    step.promptEnabled = false;
    step.secondPromptLabel.reset();

    const bool running = inputs.runningCommandId == QLatin1String("teleoperate.start");
    const bool stopping = inputs.teleopVerificationStopping;
    // The ticks form a set, so ticking one check twice still counts once.
    const int count = int(inputs.teleopChecks.size());
    const bool complete = count == leRobotTeleoperationCheckCount;
    QVariantMap map = step.toMap();
    map[QStringLiteral("confirm")] =
        running ? QVariantMap{{QStringLiteral("label"),
                               stopping ? QStringLiteral("正在安全停止") : QStringLiteral("遥操作正常，完成验证")},
                              {QStringLiteral("enabled"), complete && !stopping}}
                : QVariantMap();
    QVariantList checks;
    for (const CheckText &check : kChecks)
        checks.append(QVariantMap{{QStringLiteral("title"), QString::fromUtf8(check.title)},
                                  {QStringLiteral("detail"), QString::fromUtf8(check.detail)},
                                  {QStringLiteral("ticked"), inputs.teleopChecks.contains(check.check)}});
    map[QStringLiteral("guide")] = QVariantMap{{QStringLiteral("checksEnabled"), running && !stopping},
                                               {QStringLiteral("complete"), complete},
                                               {QStringLiteral("count"), count},
                                               {QStringLiteral("total"), leRobotTeleoperationCheckCount},
                                               {QStringLiteral("checks"), checks}};
    return map;
}

void LeRobotTeleoperationStep::setCheck(int index, bool ticked)
{
    // An index outside 0 to 4 is dropped, since it would read past the end of kChecks.
    if (index >= 0 && index < leRobotTeleoperationCheckCount)
        state_.setTeleoperationCheck(kChecks[index].check, ticked);
}

QCoro::Task<> LeRobotTeleoperationStep::runTeleoperation()
{
    // The object can be destroyed during any co_await below. The pointer then turns null, and it
    // is tested before state_.disposed() because state_ is reached through this object.
    QPointer<LeRobotTeleoperationStep> self(this);
    auto guarding = state_.ensurePortsConnected(true, true);
    if (!co_await guarding || !self)
        co_return;
    auto camerasThere = state_.cameraStep()->ensureCamerasConnected();
    if (!co_await camerasThere || !self || state_.disposed())
        co_return;
    auto confirming = state_.safety()->ask(leRobotMotionSafetyDialog(QStringLiteral("开始遥操作")));
    if (!co_await confirming || !self || state_.disposed())
        co_return;
    // Ticks from an earlier run must not confirm this one, so they are cleared after the last
    // question is answered and before the command starts.
    state_.clearTeleoperationChecks();
    const LeRobotCommandBuilder commands(*state_.services().runtimePaths, *state_.services().workspacePaths);
    auto running = state_.task()->run(commands.teleoperate(state_.profile()));
    const std::optional<LeRobotCommandResult> result = co_await running;
    // Only an exit code of 0 without a verified profile gets the message below; a failure or a
    // missing result keeps the status it already has.
    if (!self || state_.disposed() || !result || result->exitCode != 0 || state_.profile().teleopVerified())
        co_return;
    // The tool ended by itself before the checks were confirmed.
    state_.task()->setStatus(
        QStringLiteral("遥操作已结束，但本次没有完成全部联动检查。请重新开始并逐项确认后再进入采集。"), true);
}

void LeRobotTeleoperationStep::confirm()
{
    // A second press while the stop is under way does nothing.
    if (!teleoperationRunning() || state_.task()->teleoperationVerificationStopping())
        return;
    // The view disables the button in this case, but confirm can be invoked from QML directly, so
    // the count is tested again.
    if (int(state_.teleopChecks().size()) < leRobotTeleoperationCheckCount) {
        state_.task()->setStatus(QStringLiteral("请先完成全部遥操作检查项。"), true, false);
        return;
    }
    state_.task()->stopAsTeleoperationVerification();
}
