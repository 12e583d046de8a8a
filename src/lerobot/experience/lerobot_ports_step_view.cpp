/*
 * Computes the whole ports step from one set of inputs, keeping no state between calls. Each arm's
 * saved port is first resolved against the current listing, and the resulting bound, in doubt and
 * offline flags then drive the guided sequence, the status block and the identify buttons, so that
 * these parts agree with each other. The leader comes first throughout: the follower's step and
 * button stay locked until the leader is bound. The two selects are built separately, from the
 * saved names and the listing.
 */
#include "lerobot/experience/lerobot_ports_step_view.h"

#include "lerobot/ports/lerobot_port_binding.h"
#include "ui/product_shell/product_guided_step_state.h"

#include <QSet>

namespace {

// The name of the present port the binding matched, else the saved one.
QString shownPort(const LeRobotPortBindingResolution &resolution, const QString &saved)
{
    return resolution.port ? resolution.port->name : saved;
}

QVariantMap guidedStep(const QString &title, const QString &description, ProductGuidedStepState::Value state)
{
    // The state is stored as a plain int, since the map is read by the view and not by typed code.
    return {{QStringLiteral("title"), title},
            {QStringLiteral("description"), description},
            {QStringLiteral("state"), int(state)}};
}

// A block without an action passes empty labels, so each block carries the same six keys.
QVariantMap statusBlock(const QString &key, const QString &title, const QString &text, const QString &tone,
                        const QString &primaryLabel, const QString &guideLabel)
{
    return {{QStringLiteral("key"), key},           {QStringLiteral("title"), title},
            {QStringLiteral("text"), text},         {QStringLiteral("tone"), tone},
            {QStringLiteral("primaryLabel"), primaryLabel}, {QStringLiteral("guideLabel"), guideLabel}};
}

QVariantMap portSelect(const QList<SerialPortInfo> &ports, const QString &saved)
{
    QVariantList choices;
    for (const LeRobotPortChoice &choice : leRobotPortChoices(ports, saved)) {
        choices.append(QVariantMap{{QStringLiteral("value"), choice.name},
                                   {QStringLiteral("label"), choice.label},
                                   {QStringLiteral("selected"), choice.selected}});
    }
    // A blank saved name such as "  " becomes an invalid QVariant, meaning no selection. Other
    // names are passed on untrimmed, because the value has to equal the name of one of the choices
    // exactly.
    const QString value = saved.trimmed().isEmpty() ? QString() : saved;
    return {{QStringLiteral("value"), value.isEmpty() ? QVariant() : QVariant(value)},
            {QStringLiteral("choices"), choices}};
}

} // namespace

QList<LeRobotPortChoice> leRobotPortChoices(const QList<SerialPortInfo> &ports, const QString &savedPort)
{
    QList<LeRobotPortChoice> choices;
    QSet<QString> seen;
    for (const SerialPortInfo &port : ports) {
        // A name listed twice is offered once, with the label of its first entry, so a value
        // stands for one choice.
        if (seen.contains(port.name))
            continue;
        seen.insert(port.name);
        choices.append({port.name, port.displayName(), port.name == savedPort});
    }
    // Keeps an unplugged port visible instead of letting the selection vanish. With COM3 and COM4
    // present and COM7 saved, the list is COM3, COM4 and then COM7 marked as not connected and
    // selected. The comparison is exact, so a saved "COM3 " with a trailing space also gets an
    // entry of its own.
    if (!savedPort.trimmed().isEmpty() && !seen.contains(savedPort))
        choices.append({savedPort, savedPort + QStringLiteral("（未连接）"), true});
    return choices;
}

QString leRobotArmNames(bool first, const QString &firstName, bool second, const QString &secondName)
{
    // One flag gives that name alone, both give "主臂和从臂" for the two arms, and none gives an empty
    // string.
    QStringList names;
    if (first)
        names.append(firstName);
    if (second)
        names.append(secondName);
    return names.join(QStringLiteral("和"));
}

QVariantMap leRobotPortsStepView(const LeRobotPortsStepInputs &in)
{
    using State = ProductGuidedStepState::Value;
    const LeRobotProfile &profile = in.profile;
    // The last argument picks the arm, true for the leader. Everything below works from these two
    // results and does not match ports again.
    const LeRobotPortBindingResolution leader = resolveLeRobotPortBinding(profile, in.ports, true);
    const LeRobotPortBindingResolution follower = resolveLeRobotPortBinding(profile, in.ports, false);
    const bool leaderBound = leRobotPortBound(leader);
    const bool followerBound = leRobotPortBound(follower);
    const bool bothBound = leaderBound && followerBound;
    const bool anyPort = !in.ports.isEmpty();

    QVariantList sequence;
    // This step looks at the leader alone, so it falls back to active when the leader is no longer
    // bound, even if the follower still is.
    sequence.append(leaderBound
                        ? guidedStep(QStringLiteral("只连接并识别主臂"),
                                     QStringLiteral("主臂已绑定到 %1。请保持电源开启并重新插好 USB。")
                                         .arg(shownPort(leader, profile.leaderPort())),
                                     State::Complete)
                        : guidedStep(QStringLiteral("只连接并识别主臂"),
                                     QStringLiteral("从臂先不要连接。给主臂 Lattivo 接入 12V 5A 电源和 USB "
                                                    "数据线，然后点击“识别主臂串口”。"),
                                     State::Active));
    // Completing this step takes both arms. A follower that is bound while the leader is not still
    // shows as pending, since the order of the steps is what keeps the arms from being mixed up.
    if (bothBound)
        sequence.append(guidedStep(QStringLiteral("再连接并识别从臂"),
                                   QStringLiteral("从臂已绑定到 %1。").arg(shownPort(follower, profile.followerPort())),
                                   State::Complete));
    else if (leaderBound)
        sequence.append(guidedStep(QStringLiteral("再连接并识别从臂"),
                                   QStringLiteral("保持主臂在线，再给从臂 Lattivo 接入电源和 USB "
                                                  "数据线，然后点击“识别从臂串口”。"),
                                   State::Active));
    else
        sequence.append(guidedStep(QStringLiteral("再连接并识别从臂"),
                                   QStringLiteral("完成主臂识别后才会解锁此步骤，避免把主从臂绑定反。"), State::Pending));
    // This step goes straight from pending to complete and is never the active one: it completes
    // together with the step before it and has no action of its own.
    sequence.append(bothBound ? guidedStep(QStringLiteral("确认两台设备同时在线"),
                                           QStringLiteral("两块 Lattivo 均已在线，后续检查、校准和采集会自动复用当前绑定。"),
                                           State::Complete)
                              : guidedStep(QStringLiteral("确认两台设备同时在线"),
                                           QStringLiteral("完成两次识别后，保持两台机械臂的电源与 USB 同时连接。"),
                                           State::Pending));

    // Exactly one status block: the first that applies.
    const QString guide = QStringLiteral("如何连接机械臂");
    const bool leaderInDoubt = leRobotPortIdentityInDoubt(leader);
    const bool followerInDoubt = leRobotPortIdentityInDoubt(follower);
    // The missing status alone is not enough: an arm with no saved port has nothing to reconnect
    // and must not be reported as offline.
    const bool leaderOffline =
        !profile.leaderPort().trimmed().isEmpty() && leader.status == LeRobotPortBindingStatus::missing;
    const bool followerOffline =
        !profile.followerPort().trimmed().isEmpty() && follower.status == LeRobotPortBindingStatus::missing;
    const bool bothSet = profile.hasPorts();
    QVariantMap status;
    // The order matters, as several cases can hold at once. A shared port comes first because it
    // has to be resolved by choosing again, whatever is plugged in. Doubt about a device's
    // identity comes before an offline arm, and an offline arm before an empty listing, so a user
    // who has unplugged both saved arms is told to reconnect them and does not get the general
    // guidance for no ports.
    if (profile.hasDuplicatePorts()) {
        status = statusBlock(QStringLiteral("lerobot-port-duplicate"), QStringLiteral("端口重复"),
                             QStringLiteral("主臂与从臂不能使用同一个串口，请重新选择。"), QStringLiteral("error"),
                             QString(), QString());
    } else if (leaderInDoubt || followerInDoubt) {
        status = statusBlock(QStringLiteral("lerobot-port-identity-mismatch"), QStringLiteral("设备身份需要重新确认"),
                             QStringLiteral("当前端口上的 USB 设备与已保存的") +
                                 leRobotArmNames(leaderInDoubt, QStringLiteral("主臂"), followerInDoubt,
                                                 QStringLiteral("从臂")) +
                                 QStringLiteral("绑定不一致。为避免主臂和从臂认反，请按下方顺序重新识别。"),
                             QStringLiteral("error"), QString(), QStringLiteral("查看连接顺序"));
    } else if (leaderOffline || followerOffline) {
        // Names just the arms that are offline, and the same names go into the title and the text.
        const QString names =
            leRobotArmNames(leaderOffline, QStringLiteral("主臂"), followerOffline, QStringLiteral("从臂"));
        status = statusBlock(QStringLiteral("lerobot-saved-port-offline"), names + QStringLiteral("设备未连接"),
                             QStringLiteral("已保存的端口配置仍然保留。请重新连接 ") + names +
                                 QStringLiteral(" USB 线，然后刷新端口。"),
                             QStringLiteral("warning"), QStringLiteral("刷新端口"), guide);
    } else if (!anyPort) {
        // Title, message and action come from the caller's guidance, so the reason why no port is
        // listed is not decided here.
        status = statusBlock(QStringLiteral("lerobot-no-ports"), in.noPortsGuidance.title, in.noPortsGuidance.message,
                             QStringLiteral("neutral"), in.noPortsGuidance.actionLabel, guide);
    } else {
        // Reached with at least one port listed and no conflict, doubt or offline arm. The key is
        // the same whether or not the choice is finished; hasPorts decides between the success
        // wording and the neutral request to choose.
        status = statusBlock(QStringLiteral("lerobot-ports-selected"),
                             bothSet ? QStringLiteral("端口已选择") : QStringLiteral("请选择两个串口"),
                             bothSet ? QStringLiteral("端口配置会自动保存，后续配置、校准和采集都会复用。")
                                     : QStringLiteral("选择主臂与从臂对应的串口后继续下一步。"),
                             bothSet ? QStringLiteral("success") : QStringLiteral("neutral"), QStringLiteral("扫描串口"),
                             guide);
    }

    // Busy is tested first: the user is told to unplug an arm during identification, which can
    // empty the listing or unbind the leader, and the prompt to continue must not change because
    // of it.
    QString identifyText;
    if (in.busy)
        identifyText = QStringLiteral("按当前提示只拔下正在识别的机械臂 USB 线，然后点击“已拔下，继续”。");
    else if (!anyPort)
        identifyText = QStringLiteral("先只连接主臂 Lattivo V3.0 的 USB 数据线和 12V 5A 电源。出现串口后，再点击“识别主臂串口”。");
    else if (bothBound)
        identifyText = QStringLiteral("主臂和从臂均已在线。串口绑定完成后不要交换两块控制板的 USB 线。");
    else if (leaderBound)
        identifyText = QStringLiteral("重新插好主臂 USB 并保持在线，再连接从臂电源与 USB，然后点击“识别从臂串口”。");
    else
        identifyText = QStringLiteral("当前只保留主臂连接，点击“识别主臂串口”；软件提示时只拔下主臂 USB，不要断开电源或舵机线。");
    // Both buttons need an idle screen and a listed port, and the follower's also needs the leader
    // bound. Labels follow each arm's own binding, so with the follower bound and the leader not,
    // the follower's button offers to identify again but is disabled.
    const QVariantMap identify{
        {QStringLiteral("title"), in.runningTitle.value_or(QStringLiteral("自动识别串口"))},
        {QStringLiteral("text"), identifyText},
        {QStringLiteral("tone"), in.busy ? QStringLiteral("neutral") : QStringLiteral("warning")},
        {QStringLiteral("leaderLabel"), leaderBound ? QStringLiteral("重新识别主臂串口") : QStringLiteral("识别主臂串口")},
        {QStringLiteral("leaderEnabled"), !in.busy && anyPort},
        {QStringLiteral("followerLabel"),
         followerBound ? QStringLiteral("重新识别从臂串口") : QStringLiteral("识别从臂串口")},
        {QStringLiteral("followerEnabled"), !in.busy && anyPort && leaderBound},
    };

    // The selects are given the saved names, while the sequence above shows the name of the port
    // that was matched.
    return {{QStringLiteral("sequence"), sequence},
            {QStringLiteral("leader"), portSelect(in.ports, profile.leaderPort())},
            {QStringLiteral("follower"), portSelect(in.ports, profile.followerPort())},
            {QStringLiteral("status"), status},
            {QStringLiteral("identify"), identify},
            {QStringLiteral("robotId"), profile.robotId()},
            {QStringLiteral("teleopId"), profile.teleopId()}};
}
