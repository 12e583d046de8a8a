/*
 * Gathers what the arm steps need from the experience state and its task, and turns step views
 * into maps for QML. leRobotArmStepInputs() takes one snapshot, in which the feedback view holds
 * only the task's part; titles and the main buttons are not set here. The port functions work on
 * plain values, so a step can use them on that snapshot without going back to the state.
 */
#include "lerobot/experience/lerobot_command_step_view.h"

#include "lerobot/experience/lerobot_experience_state.h"

namespace {

// A missing text becomes an invalid QVariant, which QML sees as undefined, so it can be told apart
// from a text that is present but empty.
QVariant optionalText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace

QVariantMap LeRobotCommandStepView::toMap() const
{
    // The keys are looked up by name, so renaming one here breaks its readers without an error
    // from the compiler.
    return {{QStringLiteral("title"), title},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("ready"), ready},
            {QStringLiteral("primaryLabel"), primaryLabel},
            {QStringLiteral("primaryEnabled"), primaryEnabled},
            {QStringLiteral("secondaryLabel"), optionalText(secondaryLabel)},
            {QStringLiteral("secondaryEnabled"), secondaryEnabled},
            {QStringLiteral("promptLabel"), optionalText(promptLabel)},
            {QStringLiteral("promptEnabled"), promptEnabled},
            {QStringLiteral("secondPromptLabel"), optionalText(secondPromptLabel)},
            {QStringLiteral("attention"), optionalText(attention)},
            {QStringLiteral("statusTitle"), optionalText(statusTitle)},
            {QStringLiteral("busy"), busy},
            {QStringLiteral("taskMessage"), taskMessage},
            {QStringLiteral("error"), error}};
}

// The task is dereferenced without a test, so the state must already have one.
LeRobotArmStepInputs leRobotArmStepInputs(const LeRobotExperienceState &state)
{
    const LeRobotTaskExecution &task = *state.task();
    LeRobotArmStepInputs inputs;
    inputs.profile = state.profile();
    inputs.portsAvailable = state.selectedPortsAvailable();
    inputs.portIdentityIssue = state.selectedPortIdentityIssue();
    inputs.failureHint = task.failureHint();
    // Left unset when no command runs, so an id the task may still hold from earlier is not taken
    // for a running one.
    if (task.commandRunning())
        inputs.runningCommandId = task.runningCommandId();
    if (task.promptHint())
        inputs.promptKind = task.promptHint()->kind;
    inputs.teleopChecks = state.teleopChecks();
    inputs.teleopVerificationStopping = task.teleoperationVerificationStopping();
    LeRobotCommandStepView &view = inputs.feedback;
    view.busy = task.active();
    view.taskMessage = task.statusMessage();
    view.error = task.statusIsError();
    // The status title and prompt buttons exist only while a command can receive an answer;
    // otherwise their labels stay unset.
    if (task.commandRunning()) {
        view.statusTitle = task.title();
        if (const std::optional<LeRobotPromptHint> &hint = task.promptHint()) {
            // A button appears only if the hint carries the input to send. A hint with an input
            // but no label gets the default text; one without an input gives no first button even
            // if it has a label.
            if (hint->input) {
                view.promptLabel = hint->primaryLabel.value_or(QStringLiteral("发送继续"));
                view.promptEnabled = true;
            }
            if (hint->secondaryInput)
                view.secondPromptLabel = hint->secondaryLabel.value_or(QStringLiteral("重新输入"));
        }
    }
    return inputs;
}

// Tests run from the most specific problem down, and no value means the ports can be used. Two
// arms saved on one port are reported as such even when that port is connected.
std::optional<QString> leRobotArmPortsBlockingMessage(const LeRobotProfile &profile, bool portsAvailable,
                                                      bool identityIssue)
{
    if (profile.hasDuplicatePorts())
        return QStringLiteral("主臂与从臂不能使用同一个串口。");
    if (profile.hasPorts() && portsAvailable)
        return std::nullopt;
    // Both ports are saved but not available. identityIssue only chooses the wording: a different
    // USB device calls for binding again, a missing one for reconnecting.
    if (profile.hasPorts())
        return identityIssue
            ? QStringLiteral("当前端口上的 USB 设备与已保存绑定不一致。请返回“绑定串口”重新识别主臂和从臂。")
            : QStringLiteral("已保存的主臂或从臂串口当前未连接。请重新连接 USB 线并刷新端口。");
    return QStringLiteral("请先为主臂和从臂绑定串口。");
}

// True in exactly the cases where leRobotArmPortsBlockingMessage() returns nothing; a change to
// one condition must be made in both, or a step could be blocked without a reason shown.
bool leRobotArmPortsReady(const LeRobotProfile &profile, bool portsAvailable)
{
    return profile.hasPorts() && !profile.hasDuplicatePorts() && portsAvailable;
}

QVariantMap leRobotRecoveryCardMap(const QString &key, const QString &title, const QString &message)
{
    return {{QStringLiteral("key"), key}, {QStringLiteral("title"), title}, {QStringLiteral("message"), message}};
}
