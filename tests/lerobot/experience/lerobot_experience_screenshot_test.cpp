/*
 * Draws a fixed list of QML views one at a time in a 1200 by 780 window and saves a picture of
 * each. Helper functions turn profiles, port lists and hand-written maps into property maps, which
 * are paired with a QML snippet in a Shot. The test sets the theme, builds each snippet into a
 * scene, writes the properties onto the completed view, shows the window and grabs it. Some maps
 * come from the view functions under test, while others are literals standing for a state that
 * would otherwise need hardware or a running task. The checks cover loading, exposure, a minimum
 * number of colours and the save, so the look itself is left to whoever opens the pictures.
 */
#include "lerobot/experience/lerobot_calibration_step.h"
#include "lerobot/experience/lerobot_command_step_view.h"
#include "lerobot/experience/lerobot_configuration_overview.h"
#include "lerobot/experience/lerobot_hub_recovery.h"
#include "lerobot/experience/lerobot_motor_step.h"
#include "lerobot/experience/lerobot_safety_dialogs.h"
#include "lerobot/experience/lerobot_task_presets.h"
#include "lerobot/experience/lerobot_teleoperation_step.h"
#include "lerobot/experience/lerobot_ports_step_view.h"
#include "lerobot/experience/lerobot_runtime_gate_view.h"

#include "support/coro_test_support.h"
#include "support/screenshot_support.h"
#include "support/window_frame_grab.h"
#include "support/usb_serial_port.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

// The LeRobot views in a real window (under Xvfb), light and dark: the chooser, the
// three gates with the runtime gate's four faces, the dashboard fresh, partial and
// complete, the pairing step, the connection guide, the ports step in each of its
// binding states, the serial permission card, the open advanced settings, and the arm
// steps (motors, calibration, joint limits, teleoperation) with the safety dialog, the
// record page before it may start and while an episode records, the record step's
// settings with an advanced task and its warning, the dataset page before
// and after verification and after a refused upload with its Hub card, and the
// Hugging Face login.
namespace {

// An aggregate filled by position, so the lists below depend on the order name, qml, properties.
struct Shot {
    // Must be unique in the list: it becomes part of the scene's address, the failure trace and
    // the image file name. Two shots with the same name would write to the same picture and share
    // an address in the engine.
    QString name;
    // Begins with one QML type and its braces. scene() edits the text at the first opening brace,
    // so a snippet without one cannot be used.
    QString qml;                 // the view, in a scene that fills the window
    // Keys are property names of the view's root item. An empty map leaves the view in its default
    // state.
    QVariantMap properties;      // set on the view once it is complete
};

// The view fills the window unless it places itself.
QString scene(QString view)
{
    // The search covers the whole snippet, so an anchors.fill on a nested child also counts as the
    // view placing itself. The id is added in both cases because the scene's alias refers to it.
    const QString placement = view.contains(QLatin1String("anchors.fill")) ? QStringLiteral("{ id: shown; ")
                                                                           : QStringLiteral("{ id: shown; anchors.fill: parent; ");
    // Only the first brace is replaced, which belongs to the outermost type. "LeRobotMotorStep {}"
    // becomes "LeRobotMotorStep { id: shown; anchors.fill: parent; }", and braces of nested items
    // stay as they are.
    view.replace(view.indexOf(u'{'), 1, placement);
    // The canvas colour comes from the theme, so the area around a view follows light and dark
    // too. The alias exposes the inner view as a property of the root, which is how the test
    // reaches it from C++.
    return QStringLiteral("import QtQuick\nimport OrvexDeck\nRectangle {\n    color: OrvexTheme.palette.canvas\n"
                          "    property alias view: shown\n    %1\n}\n")
        .arg(view);
}

// A default camera config is enough here: the profiles that use it need a camera list that is not
// empty, and no device is opened from it.
LeRobotCameraConfig frontCamera()
{
    return LeRobotCameraConfig();
}

// The face is chosen by leRobotRuntimeGateView from the inputs, not named by the caller. A shot
// called "paused" shows that face only as long as its inputs still lead there.
QVariantMap gate(const LeRobotRuntimeGateInputs &inputs)
{
    return {{QStringLiteral("view"), leRobotRuntimeGateViewMap(leRobotRuntimeGateView(inputs))}};
}

// Goes through the same two steps as the gate, first the overview and then its map, so the
// dashboard shows what the profile's own milestones yield.
QVariantMap dashboard(const LeRobotProfile &profile, bool portsAvailable)
{
    return {{QStringLiteral("overview"),
             leRobotConfigurationOverviewMap(leRobotConfigurationOverview(profile, portsAvailable, false))}};
}

// The ports step over a profile and the ports present; a running identification when
// running is set. The task is drawn from a plain map with the execution's properties.
QVariantMap portsStep(const LeRobotProfile &profile, const QList<SerialPortInfo> &ports, bool running = false)
{
    // The profile and ports pass through the real view function, so missing, duplicate or
    // mismatched bindings are worked out from the data and not written by hand.
    LeRobotPortsStepInputs inputs;
    inputs.profile = profile;
    inputs.ports = ports;
    inputs.noPortsGuidance = serialDiscoveryGuidance(LeRobotHostPlatform::linux);
    inputs.busy = running;
    // The title is set only together with busy. The task map below uses the same flag, so the step
    // and its task panel agree on whether an identification is under way.
    if (running)
        inputs.runningTitle = QStringLiteral("识别主臂串口");
    // Every key is present in both states, with empty text, an empty list or false when idle. The
    // QML side therefore reads a defined value whichever state is drawn.
    const QVariantMap task{
        {QStringLiteral("active"), running},
        {QStringLiteral("statusMessage"),
         running ? QStringLiteral("请拔下当前要识别的机械臂 USB 线，然后点击“已拔下，继续”。") : QString()},
        {QStringLiteral("statusIsError"), false},
        {QStringLiteral("canAnswerPrompt"), running},
        {QStringLiteral("promptLabel"), running ? QStringLiteral("已拔下，继续") : QString()},
        {QStringLiteral("shownLog"),
         running ? QStringList{QStringLiteral("识别主臂串口 已提交。"),
                               QStringLiteral("Finding all available ports for the MotorsBus."),
                               QStringLiteral("Remove the USB cable from your MotorsBus and press Enter when done.")}
                 : QStringList{}},
        {QStringLiteral("serialRecovery"), QVariantMap()},
    };
    // Two separate properties: "view" is computed from the inputs, while "task" stands in for the
    // live execution object.
    return {{QStringLiteral("view"), leRobotPortsStepView(inputs)}, {QStringLiteral("task"), task}};
}

QVariantMap permissionCard()
{
    // The platform is fixed to Linux, so the card's wording does not depend on the machine that
    // runs the test.
    const LeRobotPermissionGuidance guidance = serialPermissionGuidance(LeRobotHostPlatform::linux);
    // The guidance struct is spelled out as a map for QML. Its terminal command is optional, and
    // an absent one becomes an empty string so that the property still holds text.
    return {{QStringLiteral("guidance"),
             QVariantMap{{QStringLiteral("title"), guidance.title},
                         {QStringLiteral("message"), guidance.message},
                         {QStringLiteral("actionLabel"), guidance.actionLabel},
                         {QStringLiteral("terminalCommand"), guidance.terminalCommand.value_or(QString())},
                         {QStringLiteral("hasSettings"), false}}}};
}

// An arm step drawn from its view map; `object` is the property the step reads it from.
QVariantMap armStep(const char *object, const QVariantMap &view, const QStringList &log)
{
    // The view map is nested one level down, under a "view" key of the named object, because the
    // step receives an object that carries its view and not the view itself. The task map holds
    // only the log.
    return {{QString::fromLatin1(object), QVariantMap{{QStringLiteral("view"), view}}},
            {QStringLiteral("task"), QVariantMap{{QStringLiteral("shownLog"), log}}}};
}

// Common starting point for the arm steps: the ports count as available, and feedback, prompts and
// checks keep their defaults until a caller sets them.
LeRobotArmStepInputs armInputs(const LeRobotProfile &profile)
{
    LeRobotArmStepInputs inputs;
    inputs.profile = profile;
    inputs.portsAvailable = true;
    return inputs;
}

QList<Shot> armStepShots(const LeRobotProfile &bound)
{
    // Each copyWith starts from the bound profile, so the ports and identities stay and only the
    // named milestones change. Here the follower's motors are done and the leader's are not, which
    // shows the step half finished.
    LeRobotArmStepInputs motors = armInputs(bound.copyWith({.followerMotorsConfigured = true}));
    motors.feedback.taskMessage = QStringLiteral("从臂连接正常，已检测到全部 6 个舵机。");
    // Both arms have motors configured but only the follower is calibrated, so the leader's
    // calibration is the step in progress. The running command id and the prompt kind below must
    // tell the same story as this profile.
    LeRobotArmStepInputs calibration =
        armInputs(bound.copyWith({.followerMotorsConfigured = true, .leaderMotorsConfigured = true,
                                  .followerCalibrated = true}));
    calibration.feedback.busy = true;
    calibration.feedback.statusTitle = QStringLiteral("校准主臂");
    calibration.feedback.taskMessage =
        QStringLiteral("请依次缓慢移动底座、肩部、肘部、腕部俯仰和夹爪到两端；腕部旋转无需操作，会使用完整一圈范围。");
    calibration.feedback.promptLabel = QStringLiteral("停止记录");
    calibration.feedback.promptEnabled = true;
    // The command id says which arm is being calibrated and the prompt kind says what the open
    // prompt is for. Both go in beside the visible texts, so the view function need not read them
    // out of a translated message.
    calibration.runningCommandId = QStringLiteral("calibrate.leader");
    calibration.promptKind = LeRobotPromptKind::calibrationRange;
    // All the earlier milestones are set, camera included, while teleopVerified is left out
    // because the teleoperation being drawn is what would confirm it.
    LeRobotArmStepInputs teleop = armInputs(
        bound.copyWith({.cameras = QList<LeRobotCameraConfig>{frontCamera()},
                        .camerasConfigured = true,
                        .followerMotorsConfigured = true,
                        .leaderMotorsConfigured = true,
                        .followerCalibrated = true,
                        .leaderCalibrated = true}));
    teleop.feedback.busy = true;
    teleop.feedback.statusTitle = QStringLiteral("开始遥操作");
    teleop.feedback.taskMessage = QStringLiteral("已完成 3/5 项联动检查。");
    teleop.runningCommandId = QStringLiteral("teleoperate.start");
    // Three checks are listed, matching the "3/5" in the message above. The message is plain text
    // and is not counted from this list, so change both together.
    teleop.teleopChecks = {LeRobotTeleoperationCheck::base, LeRobotTeleoperationCheck::shoulderAndElbow,
                           LeRobotTeleoperationCheck::wrist};
    // Taken from the view of the same calibration inputs, so the joint limits panel drawn alone
    // shows the same data as the panel's part of the calibration step.
    const QVariantMap jointLimits = leRobotCalibrationStepView(calibration)["jointLimits"].toMap();
    return {
        {"motors", "LeRobotMotorStep {}",
         armStep("motors", leRobotMotorStepView(motors),
                 {QStringLiteral("检查从臂连接 已提交。"),
                  QStringLiteral("ORVEXDECK_ARM_CHECK_OK role=follower motors=6 model=qj47kd bus=KelvadorMotorsBus")})},
        {"calibration", "LeRobotCalibrationStep {}",
         armStep("calibration", leRobotCalibrationStepView(calibration), {QStringLiteral("校准主臂 已提交。")})},
        {"joint-limits", "LeRobotJointLimitsPanel { anchors.fill: parent; anchors.margins: 24 }",
         {{QStringLiteral("limits"), jointLimits}}},
        {"teleop", "LeRobotTeleoperationStep {}",
         armStep("teleop", leRobotTeleoperationStepView(teleop),
                 {QStringLiteral("开始遥操作 已提交。"), QStringLiteral("Teleop loop time: 20.1ms")})},
        {"safety-dialog", "LeRobotSafetyConfirmationDialog {}",
         {{QStringLiteral("dialog"), leRobotMotorSetupSafetyDialog(false).toMap()}}},
    };
}

// One label and value row for the metric lists. The label is a UTF-8 literal, hence fromUtf8, as a
// Latin-1 conversion would garble the Chinese text.
QVariantMap metric(const char *label, const QString &value)
{
    return {{QStringLiteral("label"), QString::fromUtf8(label)}, {QStringLiteral("value"), value}};
}

// The record page's view as the record step draws it: the project, the estimate and the
// camera rows are shared; `overrides` gives the face being shown.
QVariantMap recordPage(const QVariantMap &overrides, const QStringList &log)
{
    // The figures are literals that must agree with each other: 10 episodes of 20 s make 200 s (3m
    // 20s), 9 resets of 10 s make 90 s (1m 30s), together 290 s (4m 50s). At 30 fps the 200 s of
    // recording give 6,000 frames.
    QVariantMap view{
        {QStringLiteral("ready"), true},
        {QStringLiteral("busy"), false},
        {QStringLiteral("canRecord"), true},
        {QStringLiteral("phaseWord"), QStringLiteral("待启动")},
        {QStringLiteral("primaryEpisodeLabel"), QStringLiteral("完成当前示范")},
        {QStringLiteral("stopLabel"), QStringLiteral("安全结束并保存")},
        {QStringLiteral("guide"),
         QVariantMap{{QStringLiteral("title"), QStringLiteral("开始后按这个顺序操作")},
                     {QStringLiteral("text"), QStringLiteral("点击“开始采集”后完成一次任务，保存当前示范，再复位物体和机械臂。后续示范重复相同步骤。")},
                     {QStringLiteral("tone"), QStringLiteral("neutral")}}},
        {QStringLiteral("project"),
         QVariantMap{{QStringLiteral("name"), QStringLiteral("SO-ARM101 首次体验")},
                     {QStringLiteral("line"), QStringLiteral("10 条示范 · 每条录制 20 秒 · 条目间复位 10 秒")},
                     {QStringLiteral("upload"), QStringLiteral("仅本机")},
                     {QStringLiteral("fps"), QStringLiteral("30 fps")}}},
        {QStringLiteral("taskText"), QStringLiteral("“抓取方块放入盒子”")},
        {QStringLiteral("metrics"),
         QVariantList{metric("预计总用时", QStringLiteral("4m 50s")), metric("帧率", QStringLiteral("30 fps")),
                      metric("示范条数", QStringLiteral("10")), metric("预计录制帧数", QStringLiteral("6,000"))}},
        {QStringLiteral("idleNote"),
         QStringLiteral("3m 20s 动作录制 + 9 次复位（共 1m 30s）；不含重新采集和最终保存耗时。复位阶段不写入数据集。")},
        {QStringLiteral("cameras"),
         QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("/dev/video0")},
                                  {QStringLiteral("label"), QStringLiteral("环境相机")},
                                  {QStringLiteral("detail"), QStringLiteral("1280×720 · 30 fps")},
                                  {QStringLiteral("selected"), true}}}},
        {QStringLiteral("camera"),
         QVariantMap{{QStringLiteral("id"), QStringLiteral("/dev/video0")},
                     {QStringLiteral("label"), QStringLiteral("环境相机")},
                     {QStringLiteral("status"), QStringLiteral("内置运行环境就绪后会显示实时画面。")},
                     {QStringLiteral("accent"), false}}},
        {QStringLiteral("progress"), QVariantMap()},
    };
    // Overrides replace whole top-level values and do not merge nested maps. When the blocked face
    // gives a "camera" map with only a status, the default id, label and accent are gone, so an
    // override must carry every nested key it still wants.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        view[it.key()] = it.value();
    return {{QStringLiteral("record"), QVariantMap{{QStringLiteral("view"), view}}},
            {QStringLiteral("task"), QVariantMap{{QStringLiteral("shownLog"), log}}}};
}

// The record step's view for a local project whose task is the "物品分类" preset.
QVariantMap recordStep()
{
    // Index 1 is the second preset, and at() requires the list to have at least two. Reordering
    // the presets changes which task is shown and may drop the warning this shot is meant to
    // display.
    const LeRobotProfile profile = LeRobotProfile().copyWith({.taskDescription = leRobotTaskPresets().at(1).taskDescription});
    // Built from the full codec list, so a newly added codec appears in the picture without a
    // change here. The value is the member name, the same form the "videoCodec" field uses, which
    // lets the current choice be matched to an option.
    QVariantList codecs;
    for (LeRobotVideoCodec codec : kLeRobotVideoCodecs)
        codecs.append(QVariantMap{{QStringLiteral("value"), memberName(codec)}, {QStringLiteral("label"), label(codec)}});
    // Counts and times are literals, while the repository id, task and codec come from the
    // profile. The preset options and the warning are computed from that same profile, so the task
    // field, the selected preset and the warning agree.
    const QVariantMap view{
        {QStringLiteral("project"), QVariantMap{{QStringLiteral("name"), QStringLiteral("soarm101-first-experience")}}},
        {QStringLiteral("fields"),
         QVariantMap{{QStringLiteral("numEpisodes"), 10}, {QStringLiteral("episodeTimeSeconds"), 20},
                     {QStringLiteral("resetTimeSeconds"), 10}, {QStringLiteral("datasetFps"), 30},
                     {QStringLiteral("pushToHub"), false}, {QStringLiteral("datasetPrivate"), false},
                     {QStringLiteral("datasetRepoId"), profile.datasetRepoId()},
                     {QStringLiteral("taskDescription"), profile.taskDescription()},
                     {QStringLiteral("videoCodec"), memberName(profile.videoCodec())}}},
        {QStringLiteral("taskPresets"), leRobotTaskPresetOptions(profile)},
        {QStringLiteral("advancedTask"), leRobotAdvancedTaskWarning(profile)},
        {QStringLiteral("videoCodecOptions"), codecs},
        {QStringLiteral("canRecord"), true},
    };
    return {{QStringLiteral("record"), QVariantMap{{QStringLiteral("view"), view}}}};
}

QList<Shot> recordAndDatasetShots()
{
    // Overrides for a page that may not start: the reasons are joined by a line break in one
    // string, and the camera list is emptied to match the first reason.
    const QVariantMap blocked{
        {QStringLiteral("ready"), false},
        {QStringLiteral("canRecord"), false},
        {QStringLiteral("blockAction"), QStringLiteral("configure")},
        {QStringLiteral("readiness"),
         QStringLiteral("需要先绑定至少一路能覆盖完整工作区的环境相机。\n需要先完成遥操作验证，确认主从臂联动正常。")},
        {QStringLiteral("cameras"), QVariantList()},
        {QStringLiteral("camera"),
         QVariantMap{{QStringLiteral("status"), QStringLiteral("请先在配置中绑定至少一路环境相机。")}}},
    };
    // Overrides for an episode in progress. The page is busy, so recording cannot be started
    // again, while the episode controls and the graceful stop are on.
    const QVariantMap recording{
        {QStringLiteral("busy"), true},
        {QStringLiteral("canRecord"), false},
        {QStringLiteral("recorderActive"), true},
        {QStringLiteral("episodeControls"), true},
        {QStringLiteral("canStopGracefully"), true},
        {QStringLiteral("phase"), QStringLiteral("recording")},
        {QStringLiteral("phaseWord"), QStringLiteral("采集中")},
        {QStringLiteral("status"), QStringLiteral("正在录制第 4 条示范。")},
        {QStringLiteral("guide"),
         QVariantMap{{QStringLiteral("title"), QStringLiteral("正在录制第 4 条示范")},
                     {QStringLiteral("text"), QStringLiteral("用主臂从起始位置完整演示一次任务。动作完成后先保持物体和机械臂不动，再点击“完成当前示范”。")},
                     {QStringLiteral("tone"), QStringLiteral("neutral")}}},
        {QStringLiteral("progress"),
         QVariantMap{{QStringLiteral("fraction"), 0.35}, {QStringLiteral("detail"), QStringLiteral("第 4/10 条 · 已录制 7 秒")}}},
        {QStringLiteral("hub"),
         QVariantMap{{QStringLiteral("title"), QStringLiteral("Hub 上传已准备")},
                     {QStringLiteral("text"), QStringLiteral("将上传到 lab-user/soarm101-pick-cube，登录凭据只保存在当前电脑。")},
                     {QStringLiteral("tone"), QStringLiteral("success")}}},
        {QStringLiteral("camera"),
         QVariantMap{{QStringLiteral("id"), QStringLiteral("/dev/video0")},
                     {QStringLiteral("label"), QStringLiteral("环境相机")},
                     {QStringLiteral("status"), QStringLiteral("采集进程正在使用摄像机，结束后会恢复预览。")},
                     {QStringLiteral("accent"), true}}},
    };
    // Not ready but configured: the dataset has its settings and no checked data yet, so training
    // stays off.
    const QVariantMap unverified{
        {QStringLiteral("status"),
         QVariantMap{{QStringLiteral("title"), QStringLiteral("数据集尚未验证")},
                     {QStringLiteral("text"), QStringLiteral("首次体验请先完成至少一条示范采集。如果本机已有数据，可使用“验证已有数据”检查。")},
                     {QStringLiteral("tone"), QStringLiteral("warning")}}},
        {QStringLiteral("ready"), false},
        {QStringLiteral("configured"), true},
        {QStringLiteral("source"), QStringLiteral("数据仅保存在本机，不会上传到云端。")},
        {QStringLiteral("pushToHub"), false},
        {QStringLiteral("canTrain"), false},
    };
    // Upload is on but the Hub login is missing, which is why the sync label asks for a login
    // first. The counts repeat the record page's figures: 10 episodes, 200 s and 6,000 frames.
    const QVariantMap verified{
        {QStringLiteral("status"),
         QVariantMap{{QStringLiteral("title"), QStringLiteral("数据集已验证")},
                     {QStringLiteral("text"), QStringLiteral("已验证 · 10 条示范，可以开始训练。")},
                     {QStringLiteral("tone"), QStringLiteral("success")}}},
        {QStringLiteral("ready"), true},
        {QStringLiteral("configured"), true},
        {QStringLiteral("source"), QStringLiteral("采集完成后会同步到你登录的云端项目，同时保留本地副本。")},
        {QStringLiteral("pushToHub"), true},
        {QStringLiteral("hubAuthenticated"), false},
        {QStringLiteral("syncLabel"), QStringLiteral("登录后同步")},
        {QStringLiteral("canTrain"), true},
        {QStringLiteral("canPreview"), true},
        {QStringLiteral("previewLabel"), QStringLiteral("预览示范 1")},
        {QStringLiteral("statusText"), QStringLiteral("数据已验证，共 10 条示范。")},
        {QStringLiteral("list"),
         QVariantMap{{QStringLiteral("title"), QStringLiteral("SO-ARM101 首次体验")},
                     {QStringLiteral("subtitle"), QStringLiteral("抓取方块并放入指定区域")},
                     {QStringLiteral("detail"), QStringLiteral("已验证 · 10 条 · 3min 20s 录制")},
                     {QStringLiteral("current"), true}}},
        {QStringLiteral("summary"),
         QVariantMap{{QStringLiteral("name"), QStringLiteral("SO-ARM101 首次体验")},
                     {QStringLiteral("taskName"), QStringLiteral("抓取方块并放入指定区域")},
                     {QStringLiteral("metrics"),
                      QVariantList{metric("示范条数", QStringLiteral("10")),
                                   metric("预计帧数（按录制预算）", QStringLiteral("6,000")),
                                   metric("预算录制时长", QStringLiteral("3m 20s")),
                                   metric("采样帧率", QStringLiteral("30 fps")), metric("预览示范", QStringLiteral("1")),
                                   metric("编码", QStringLiteral("连续视频"))}}}},
        {QStringLiteral("guidance"),
         QVariantMap{{QStringLiteral("title"), QStringLiteral("已完成首轮体验数据")},
                     {QStringLiteral("text"), QStringLiteral("10 条示范足够跑通训练流程；想要更稳定的效果，建议继续采集到 50 条。")},
                     {QStringLiteral("tone"), QStringLiteral("neutral")},
                     {QStringLiteral("moreLabel"), QStringLiteral("继续采集到 50 条")}}},
    };
    // The upload refused for lack of access: the dataset stays verified here, and the
    // card says what to restore with the login again and the dataset settings.
    QVariantMap hubFailure = verified;
    // hubFailure is a copy, and Qt's maps detach on write, so these changes leave the verified map
    // as it was for its own shot.
    hubFailure[QStringLiteral("error")] = true;
    // The failure kind is passed in directly and is not worked out from the log, so the recovery
    // card depends on this value and not on the log lines given to the shot.
    hubFailure[QStringLiteral("hubRecovery")] = leRobotHubRecoveryMap(
        LeRobotFailureHint{QStringLiteral("Hub 仓库无访问权限"), std::nullopt, LeRobotFailureKind::repositoryAccess});
    hubFailure[QStringLiteral("statusText")] =
        QStringLiteral("Hub 仓库无访问权限\n本机的 10 条示范保持完整，可以修复登录或网络后再次点击同步，无需重新录制。");
    // Same nesting as armStep, with the view one level below the "dataset" property and the log in
    // a task map.
    const auto dataset = [](const QVariantMap &view, const QStringList &log) {
        return QVariantMap{{QStringLiteral("dataset"), QVariantMap{{QStringLiteral("view"), view}}},
                           {QStringLiteral("task"), QVariantMap{{QStringLiteral("shownLog"), log}}}};
    };
    // The first list passed to recordPage or dataset is the face and the second is the log; an
    // empty log shows the page before any command was run.
    return {
        {"record-page-blocked", "LeRobotRecordPage {}", recordPage(blocked, {})},
        {"record-page-recording", "LeRobotRecordPage {}",
         recordPage(recording, {QStringLiteral("开始采集 已提交。"), QStringLiteral("Recording episode 3"),
                                QStringLiteral("Recording episode 4")})},
        {"dataset-page-unverified", "LeRobotDatasetPage {}", dataset(unverified, {})},
        // The record step's settings with an advanced task chosen: its warning shows.
        {"record-step", "LeRobotRecordStep { anchors.fill: parent; anchors.margins: 24 }", recordStep()},
        {"dataset-page-verified", "LeRobotDatasetPage {}",
         dataset(verified, {QStringLiteral("验证已有数据 已提交。")})},
        {"dataset-page-hub-failure", "LeRobotDatasetPage {}",
         dataset(hubFailure, {QStringLiteral("同步到 Hub 已提交。"), QStringLiteral("401 Client Error: Unauthorized")})},
        // The whole dialog card, as the guide.
        {"hf-login", "LeRobotHubLoginDialog {}", {}},
    };
}

QList<Shot> shots()
{
    // Fixed package data for the gate's faces; the host name lies under the reserved .invalid
    // domain, which never resolves to a server.
    RuntimePackage remote;
    remote.url = QStringLiteral("https://runtimes.invalid/lerobot-runtime.zip");
    remote.size = 1288490189;
    remote.installedSize = 3865470566;
    // The follower is on ttyACM1 and the leader on ttyACM0, the same assignment the bound profile
    // below uses. Only the follower's motors are done, so the dashboard has finished and open
    // items side by side.
    const LeRobotProfile partial = LeRobotProfile().copyWith({.followerPort = QStringLiteral("/dev/ttyACM1"),
                                                              .leaderPort = QStringLiteral("/dev/ttyACM0"),
                                                              .devicePairingConfirmed = true,
                                                              .followerMotorsConfigured = true});
    // Extends the partial profile, so the ports and pairing carry over and only the milestones
    // still open are added.
    const LeRobotProfile complete = partial.copyWith({.cameras = QList<LeRobotCameraConfig>{frontCamera()},
                                                      .camerasConfigured = true,
                                                      .leaderMotorsConfigured = true,
                                                      .followerCalibrated = true,
                                                      .leaderCalibrated = true,
                                                      .teleopVerified = true});
    const QString acm0 = QStringLiteral("/dev/ttyACM0");
    const QString acm1 = QStringLiteral("/dev/ttyACM1");
    // Order matters: index 0 is the leader's board and index 1 the follower's, and the offline and
    // mismatch shots pick the follower's board with value(1).
    const QList<SerialPortInfo> boards{usbArmBoardPort(acm0, QStringLiteral("LEAD0001")), usbArmBoardPort(acm1, QStringLiteral("FOLL0002"))};
    // Paired but with no ports chosen, the starting point for the shots where binding has not
    // succeeded. copyWith returns a new profile, so the later variants do not alter this one.
    const LeRobotProfile paired = LeRobotProfile().copyWith({.devicePairingConfirmed = true});
    // The identity strings must equal those given to the boards on the same paths, or the bound
    // shot would no longer show a match: FOLL0002 on ttyACM1 and LEAD0001 on ttyACM0.
    const LeRobotProfile bound = paired.copyWith(
        {.followerPort = acm1,
         .leaderPort = acm0,
         .followerPortIdentity = LeRobotPortIdentity{QStringLiteral("FOLL0002"), 0x1a86, 0x55d3},
         .leaderPortIdentity = LeRobotPortIdentity{QStringLiteral("LEAD0001"), 0x1a86, 0x55d3}});
    // How the port shots differ: duplicate puts both arms on ttyACM0; offline leaves out the
    // leader's board; mismatch keeps ttyACM0 present but with board NEW00003 where LEAD0001 is
    // expected. In the gate shots, downloading and paused share the same progress, 515396076 of
    // 1288490189 or 40 percent, so the stage and the pause offer are what differ.
    const QList<Shot> views{
        {"chooser", "LeRobotProductSelectionPanel { host: ({ heroProduct: null, heroKey: null }) }", {}},
        {"startup-gate", "LeRobotStartupGate { profileLoaded: true }", {}},
        {"recovery-gate", "LeRobotProfileLoadRecoveryGate {}",
         {{"message", "OrvexDeck 无法读取本机 SO-ARM101 流程配置。数据集、模型和校准文件没有被修改。"}}},
        {"runtime-gate-offer", "LeRobotRuntimeDownloadGate {}", gate({.package = remote})},
        {"runtime-gate-downloading", "LeRobotRuntimeDownloadGate {}",
         gate({.progress = RuntimeInstallProgress{RuntimeInstallStage::downloading, 515396076, 1288490189, {}},
               .package = remote,
               .pauseOffered = true})},
        {"runtime-gate-paused", "LeRobotRuntimeDownloadGate {}",
         gate({.progress = RuntimeInstallProgress{RuntimeInstallStage::paused, 515396076, 1288490189, {}},
               .package = remote})},
        {"runtime-gate-problem", "LeRobotRuntimeDownloadGate {}",
         gate({.message = QStringLiteral("无法连接到运行环境服务，请检查网络后重试。"), .repairOffered = true})},
        {"dashboard-fresh", "LeRobotConfigurationDashboard {}", dashboard(LeRobotProfile(), false)},
        {"dashboard-partial", "LeRobotConfigurationDashboard {}", dashboard(partial, true)},
        {"dashboard-complete", "LeRobotConfigurationDashboard {}", dashboard(complete, true)},
        {"pairing", "LeRobotProductPairingStep {}", {}},
        // The whole dialog card, so its title row with the close icon shows.
        {"guide", "LeRobotConnectionGuideDialog {}", {}},
        {"ports-no-ports", "LeRobotPortsStep {}", portsStep(paired, {})},
        {"ports-identifying", "LeRobotPortsStep {}", portsStep(paired, boards, true)},
        {"ports-duplicate", "LeRobotPortsStep {}",
         portsStep(paired.copyWith({.followerPort = acm0, .leaderPort = acm0}), boards)},
        {"ports-offline", "LeRobotPortsStep {}", portsStep(bound, {boards.value(1)})},
        {"ports-mismatch", "LeRobotPortsStep {}",
         portsStep(bound, {usbArmBoardPort(acm0, QStringLiteral("NEW00003")), boards.value(1)})},
        {"ports-bound", "LeRobotPortsStep {}", portsStep(bound, boards)},
        {"permission-card", "LeRobotPermissionRecoveryCard { anchors.fill: parent; anchors.margins: 24 }",
         permissionCard()},
        {"advanced-settings",
         "LeRobotAdvancedSettingsSection { anchors.fill: parent; anchors.margins: 24; title: \"设备 ID 高级设置\"; "
         "description: \"首次使用无需修改；只有同时配置多套机械臂时才需要区分 ID。\"; initiallyExpanded: true; "
         "Row { width: parent.width; spacing: 14; "
         "LeRobotProfileTextField { width: (parent.width - 14) / 2; label: \"从臂 ID\"; value: \"soarm101_follower\" } "
         "LeRobotProfileTextField { width: (parent.width - 14) / 2; label: \"主臂 ID\"; value: \"soarm101_leader\" } } }",
         {}},
    };
    // The bound profile is handed on, so the arm steps start from the same ports and identities as
    // the ports-bound shot.
    return views + armStepShots(bound) + recordAndDatasetShots();
}

// Light and dark are suites of their own, so CTest shoots them side by side.
class LeRobotExperienceScreenshots : public ::testing::TestWithParam<OrvexThemeController::Mode> {};

// A failed ASSERT ends the whole test for this theme, so later views are not drawn; a failed
// EXPECT lets the run go on to the next one.
TEST_P(LeRobotExperienceScreenshots, EveryView)
{
    const OrvexThemeController::Mode mode = GetParam();
    {
        // The mode name goes into both the trace and the file name, which keeps the two suites
        // from writing to the same pictures when they run at once.
        const QString suffix = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(suffix.toStdString());
        // Setting the mode is asynchronous, so the event loop runs here until it has finished.
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        // The theme may still be moving between palettes after the mode is set. A grab taken
        // during that time would mix colours of both modes and differ from run to run.
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
        // One engine for every view: each would otherwise load the module's types again.
        // Each scene has an address of its own, so none is taken from another's cache.
        QQmlEngine engine;
        // Lets the engine find the OrvexDeck module, which the scenes import, in the compiled-in
        // resources.
        engine.addImportPath(QStringLiteral("qrc:/"));
        for (const Shot &shot : shots()) {
            SCOPED_TRACE(shot.name.toStdString());
            // Declared before the component and the root, so it is destroyed after them. The root
            // is owned by its unique_ptr, since setParentItem sets only the visual parent and
            // passes no ownership.
            QQuickWindow window;
            window.resize(1200, 780);
            QQmlComponent component(&engine);
            component.setData(scene(shot.qml).toUtf8(), QUrl(QStringLiteral("qrc:/tests/LeRobotShot-") + shot.name
                                                             + QStringLiteral(".qml")));
            // Creation is split in two so the view can be fetched through the alias before
            // completion. A snippet that does not compile, or whose import fails, gives null here
            // and the component's error text is printed.
            std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.beginCreate(engine.rootContext())));
            ASSERT_TRUE(root) << component.errorString().toStdString();
            auto *view = root->property("view").value<QQuickItem *>();
            ASSERT_NE(view, nullptr);
            // Required after every beginCreate; it finishes the bindings and runs the completion
            // handlers.
            component.completeCreate();
            // After completion, so the views' own defaults do not replace them.
            for (auto it = shot.properties.begin(); it != shot.properties.end(); ++it)
                view->setProperty(it.key().toUtf8().constData(), it.value());
            root->setParentItem(window.contentItem());
            // The root has no anchors to the window's content item, so it gets its size here.
            // Without it the root would be 0 by 0, and the views that fill it would have no area
            // to draw in.
            root->setSize(window.size());
            window.show();
            // A window that is not yet exposed may have drawn nothing, so the grab has to wait for
            // this.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            const QImage image = grabDrawnWindow(window);
            // A plain fill has one colour, and a real view with text, borders and smoothed edges
            // has many more than 8. Being an EXPECT, it still lets the picture be saved, so a
            // blank one can be opened and looked at.
            EXPECT_GT(distinctColours(image), 8) << "a blank rendering";
            ASSERT_TRUE(image.save(screenshotPath("lerobot-" + shot.name + "-" + suffix)));
        }
    }
}

// Each suite has a single value, so it yields one test that goes through all the views; the prefix
// Light or Dark is what tells the two apart in test filters.
INSTANTIATE_TEST_SUITE_P(Light, LeRobotExperienceScreenshots, ::testing::Values(OrvexThemeController::Mode::Light));
INSTANTIATE_TEST_SUITE_P(Dark, LeRobotExperienceScreenshots, ::testing::Values(OrvexThemeController::Mode::Dark));

} // namespace
