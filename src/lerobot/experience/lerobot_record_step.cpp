/*
 * Drives the recording page: view() flattens profile, task progress and device state into one map
 * for the UI, and the slots change the profile or steer the running recorder. runRecord walks
 * through validation, destination, storage, ports, preview release, cameras and the safety dialog
 * before it starts the command, then verifies the dataset. Episode buttons go through sendControl,
 * which holds one pending action until settlePendingAction sees the recorder move on. Profile and
 * task live in the shared LeRobotExperienceState; this class itself keeps just the pending action,
 * the preview-release flag and the selected camera.
 */
#include "lerobot/experience/lerobot_record_step.h"

#include "lerobot/commands/lerobot_command_builder.h"
#include "lerobot/experience/lerobot_dataset_verification.h"
#include "lerobot/experience/lerobot_experience_state.h"
#include "lerobot/experience/lerobot_hub_login.h"
#include "lerobot/experience/lerobot_hub_recovery.h"
#include "lerobot/experience/lerobot_hub_repository_rule.h"
#include "lerobot/experience/lerobot_hub_status.h"
#include "lerobot/experience/lerobot_safety_dialogs.h"
#include "lerobot/experience/lerobot_step_formats.h"
#include "lerobot/experience/lerobot_storage_check.h"
#include "lerobot/experience/lerobot_task_presets.h"
#include "lerobot/paths/lerobot_workspace_paths.h"
#include "lerobot/workflow/lerobot_recording_estimate.h"
#include "lerobot/workflow/lerobot_recording_validation.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QVariantList>
#include <qcoro/qcorotimer.h>

#include <chrono>

namespace {

// The first two are command ids compared with the running task; the three below are the control
// lines written to it.
const QString kRecordCommand = QStringLiteral("dataset.record");
const QString kPolicyCommand = QStringLiteral("evaluate.policy");
const QString kDone = QStringLiteral("episode.done");
const QString kRedo = QStringLiteral("episode.redo");
const QString kStop = QStringLiteral("record.stop");
// How long the record page's previews get to let the cameras go before the recorder opens them.
constexpr std::chrono::milliseconds kPreviewRelease{450};

// Known camera names get a Chinese label, other names are shown trimmed as they are, and a blank
// name falls back to a generic word so a row is never left without a label.
QString cameraLabel(const LeRobotCameraConfig &camera)
{
    const QString name = camera.name.trimmed();
    if (name == QLatin1String("front"))
        return QStringLiteral("环境相机");
    if (name == QLatin1String("wrist"))
        return QStringLiteral("从臂相机");
    return name.isEmpty() ? QStringLiteral("摄像机") : name;
}

// These strings are what view() publishes as "phase" and what guideFor compares against, so a
// renamed one must change in both. No progress and any phase outside the four give an empty
// string.
QString phaseName(const std::optional<LeRobotTaskProgress> &progress)
{
    if (!progress)
        return {};
    switch (progress->phase) {
    case LeRobotTaskPhase::recording: return QStringLiteral("recording");
    case LeRobotTaskPhase::resetting: return QStringLiteral("resetting");
    case LeRobotTaskPhase::saving: return QStringLiteral("saving");
    case LeRobotTaskPhase::completed: return QStringLiteral("completed");
    default: return {};
    }
}

// Chooses the instruction card by phase first and by busy second. The last card is reached only
// when no known phase is reported and nothing is running.
QVariantMap guideFor(const std::optional<LeRobotTaskProgress> &progress, bool busy)
{
    const QString phase = phaseName(progress);
    // Title, text and tone are the three keys of the card. The text goes through fromUtf8 because
    // it holds Chinese characters, while the tone is a plain ASCII word.
    const auto block = [](const QString &title, const char *text, const char *tone) {
        return QVariantMap{{QStringLiteral("title"), title},
                           {QStringLiteral("text"), QString::fromUtf8(text)},
                           {QStringLiteral("tone"), QString::fromLatin1(tone)}};
    };
    // A non-empty phase means progress holds a value, since phaseName returns an empty string
    // without one. That is why this branch and the saving branch may dereference progress without
    // a test of their own.
    if (phase == QLatin1String("recording"))
        return block(progress->current ? QStringLiteral("正在录制第 ") + QString::number(*progress->current)
                                             + QStringLiteral(" 条示范")
                                       : QStringLiteral("正在录制示范"),
                     "用主臂从起始位置完整演示一次任务。动作完成后先保持物体和机械臂不动，再点击“完成当前示范”。", "neutral");
    if (phase == QLatin1String("resetting"))
        return block(QStringLiteral("先复位场景，再继续"),
                     "先用主臂带动从臂回到起始姿势，再把物体恢复原位；不要用手扭动从臂。确认相机画面正确后，点击“复位完成，继续”。",
                     "warning");
    if (phase == QLatin1String("saving")) {
        QVariantMap saving = block(progress->title.isEmpty() ? QStringLiteral("正在保存示范") : progress->title,
                                   "保存完成前请保持软件、摄像机和机械臂连接。", "neutral");
        // A detail reported by the task replaces the general advice, while the title and tone
        // stay.
        if (progress->detail)
            saving[QStringLiteral("text")] = *progress->detail;
        return saving;
    }
    if (phase == QLatin1String("completed"))
        return block(QStringLiteral("示范采集已结束"), "OrvexDeck 正在保存并验证已完成的示范；验证通过后才会允许开始训练。",
                     "success");
    // Covers the time between the start and the first known phase, including the wait for the
    // camera previews to close.
    if (busy)
        return block(QStringLiteral("正在准备采集"),
                     "保持两台机械臂供电和 USB 稳定，等待画面显示“正在录制”后再开始操作主臂。", "neutral");
    return block(QStringLiteral("开始后按这个顺序操作"),
                 "点击“开始采集”后完成一次任务，保存当前示范，再复位物体和机械臂。后续示范重复相同步骤。", "neutral");
}

} // namespace

LeRobotRecordStep::LeRobotRecordStep(LeRobotExperienceState &state, QObject *parent) : QObject(parent), state_(state)
{
    // A plain state change is forwarded as it is. The two connections below settle the pending
    // action before they emit, so that a listener calling view() from the signal does not read a
    // label that has just expired.
    connect(&state_, &LeRobotExperienceState::changed, this, &LeRobotRecordStep::changed);
    connect(&state_, &LeRobotExperienceState::feedbackChanged, this, [this] {
        settlePendingAction();
        Q_EMIT changed();
    });
    // When the task ends there may be no further progress, so the active flag must also trigger
    // the settling; otherwise a pending action could outlive its recorder.
    connect(state_.task(), &LeRobotTaskExecution::activeChanged, this, [this] {
        settlePendingAction();
        Q_EMIT changed();
    });
}

QString LeRobotRecordStep::datasetFolder() const
{
    // Both path services are optional. Without either one the folder is an empty string, which
    // conditions() takes as nothing to inspect.
    const LeRobotExperienceServices &services = state_.services();
    if (!services.runtimePaths || !services.workspacePaths)
        return {};
    return LeRobotCommandBuilder(*services.runtimePaths, *services.workspacePaths)
        .resolveDatasetStorageDirectory(state_.profile());
}

// Takes a fresh snapshot on each call, including a new inspection of the dataset folder, so view()
// reflects the folder as it is at that moment. The profile is copied into the snapshot.
LeRobotRecordConditions LeRobotRecordStep::conditions() const
{
    LeRobotRecordConditions conditions;
    conditions.profile = state_.profile();
    conditions.hubAuthenticated = state_.hubAuthenticated();
    conditions.portIdentityIssue = state_.selectedPortIdentityIssue();
    conditions.portsAvailable = state_.selectedPortsAvailable();
    // With no folder the destination keeps its default-constructed value.
    const QString folder = datasetFolder();
    if (!folder.isEmpty())
        conditions.destination = inspectLeRobotDatasetDirectory(folder);
    return conditions;
}

bool LeRobotRecordStep::busy() const
{
    // The flag covers the stretch in which runRecord has closed the previews but the task is not
    // active yet. Without it the setters and a second start would be accepted during that pause.
    return state_.task()->active() || releasingCameraPreview_;
}

bool LeRobotRecordStep::recorderRunning() const
{
    return state_.task()->isRunning(kRecordCommand);
}

bool LeRobotRecordStep::episodeControlsActive() const
{
    // The episode buttons work only in the two phases that wait for the operator. During saving,
    // after a stop request or while an earlier press is unanswered they are off. A running policy
    // evaluation does not enable them either, although sendControl accepts its command.
    const std::optional<LeRobotTaskProgress> &progress = state_.task()->progress();
    return recorderRunning() && !state_.task()->gracefulStopRequested() && !pending_ && progress
        && (progress->phase == LeRobotTaskPhase::recording || progress->phase == LeRobotTaskPhase::resetting);
}

// Drops the pending action once the recorder has answered it. It does nothing without one, so the
// signal handlers can call it freely.
void LeRobotRecordStep::settlePendingAction()
{
    if (!pending_)
        return;
    const LeRobotTaskExecution *task = state_.task();
    const std::optional<LeRobotTaskProgress> &progress = task->progress();
    const bool running = task->isRunning(kRecordCommand) || task->isRunning(kPolicyCommand);
    // A new state of the recorder, or the recorder gone, ends the wait.
    if (!running || (progress && progress->phase != pending_->phase)
        || task->recorderPhaseChanges() > pending_->phaseChangesWhenSent)
        pending_.reset();
}

// Builds the whole page state from one snapshot of the conditions, so that readiness, issue and
// buttons agree with each other. The map keys are the contract with the UI, and the keys under
// "fields" are also the names that the setters below accept.
QVariantMap LeRobotRecordStep::view() const
{
    const LeRobotRecordConditions inputs = conditions();
    const LeRobotProfile &profile = inputs.profile;
    const LeRobotTaskExecution *task = state_.task();
    const std::optional<LeRobotTaskProgress> &progress = task->progress();
    const bool isBusy = busy();
    const std::optional<QString> issue = leRobotRecordIssue(inputs);
    // This value leaves out busy, so it can stay true while a recording runs; "canRecord" below
    // takes busy into account and turns false.
    const bool ready = profile.canRecord() && inputs.portsAvailable && !issue
        && (!profile.pushToHub() || leRobotHubUploadReady(profile, inputs.hubAuthenticated));
    const bool recorder = recorderRunning();
    const bool stopRequested = task->gracefulStopRequested();

    QVariantMap view;
    // A settings or destination issue replaces the whole checklist, so the user sees that one
    // problem before the remaining set-up steps.
    view[QStringLiteral("readiness")] = issue.value_or(leRobotRecordReadinessMessage(inputs));
    view[QStringLiteral("ready")] = ready;
    view[QStringLiteral("issue")] = issue.value_or(QString());
    view[QStringLiteral("repairLabel")] = leRobotRecordRepairLabel(profile);
    // Names the action offered for the first obstacle found, in this order: repair, Hub address,
    // configuration. A bad setting therefore hides a missing Hub address until it is repaired. An
    // empty string means that none of the three applies.
    QString blockAction;
    if (issue)
        blockAction = QStringLiteral("repair");
    else if (profile.pushToHub() && !isLeRobotRemoteHubRepositoryId(profile.datasetRepoId()))
        blockAction = QStringLiteral("hub");
    else if (!profile.canRecord() || !inputs.portsAvailable)
        blockAction = QStringLiteral("configure");
    view[QStringLiteral("blockAction")] = blockAction;
    view[QStringLiteral("canRecord")] = leRobotCanRecord(inputs, isBusy);
    view[QStringLiteral("busy")] = isBusy;
    view[QStringLiteral("recorderActive")] = recorder;
    view[QStringLiteral("stopRequested")] = stopRequested;
    // The label follows stop(): the first press asks the recorder to finish and save, and once
    // that request is out the next press cancels the task.
    view[QStringLiteral("stopLabel")] = stopRequested ? QStringLiteral("强制停止") : QStringLiteral("安全结束并保存");
    view[QStringLiteral("episodeControls")] = episodeControlsActive();
    view[QStringLiteral("canStopGracefully")] = recorder && !stopRequested;

    const QString phase = phaseName(progress);
    view[QStringLiteral("phase")] = phase;
    // Starts from the word for having no known phase, which depends on busy, and is then
    // overwritten by a reported phase.
    QString phaseWord = isBusy ? QStringLiteral("准备中") : QStringLiteral("待启动");
    if (phase == QLatin1String("recording"))
        phaseWord = QStringLiteral("采集中");
    else if (phase == QLatin1String("resetting"))
        phaseWord = QStringLiteral("等待复位");
    else if (phase == QLatin1String("saving"))
        phaseWord = QStringLiteral("保存中");
    else if (phase == QLatin1String("completed"))
        phaseWord = QStringLiteral("已完成");
    view[QStringLiteral("phaseWord")] = phaseWord;
    // While a press is unanswered the button shows that action's own label. Otherwise it names
    // what the press will do, since the same control line ends an episode or ends the reset
    // depending on the phase.
    view[QStringLiteral("primaryEpisodeLabel")] =
        pending_ ? pending_->label
                 : (phase == QLatin1String("resetting") ? QStringLiteral("复位完成，继续") : QStringLiteral("完成当前示范"));
    view[QStringLiteral("pendingLabel")] = pending_ ? pending_->label : QString();
    view[QStringLiteral("guide")] = guideFor(progress, isBusy);

    const LeRobotRecordingEstimate estimate = buildLeRobotRecordingEstimate(profile);
    QString line = QString::number(profile.numEpisodes()) + QStringLiteral(" 条示范 · 每条录制 ")
        + QString::number(profile.episodeTimeSeconds()) + QStringLiteral(" 秒");
    // The reset time is left out when the estimate has no resets, as it would play no part in the
    // session.
    if (estimate.resetCount >= 1)
        line += QStringLiteral(" · 条目间复位 ") + QString::number(profile.resetTimeSeconds()) + QStringLiteral(" 秒");
    view[QStringLiteral("project")] =
        QVariantMap{{QStringLiteral("name"), leRobotDatasetDisplayName(profile)},
                    {QStringLiteral("line"), line},
                    {QStringLiteral("upload"), profile.pushToHub() ? QStringLiteral("本机 + 云端") : QStringLiteral("仅本机")},
                    {QStringLiteral("fps"), QString::number(profile.datasetFps()) + QStringLiteral(" fps")}};
    view[QStringLiteral("datasetReady")] = profile.datasetReady();
    QVariantMap progressView;
    // The map stays empty unless the task reports a measurable fraction, so the UI can tell "no
    // progress bar" from a bar at zero.
    if (progress && progress->fraction()) {
        progressView[QStringLiteral("fraction")] = *progress->fraction();
        progressView[QStringLiteral("detail")] = progress->detail.value_or(QString());
    }
    view[QStringLiteral("progress")] = progressView;
    view[QStringLiteral("taskText")] = QStringLiteral("“") + leRobotTaskDescriptionDisplayName(profile) + QStringLiteral("”");
    // While an episode number is known this reads as current/total, with the profile's count
    // standing in for a missing total: episode 3 of a profile with 10 gives "3/10". Without a
    // current episode it is just "10".
    const QString episodes = progress && progress->current
        ? QString::number(*progress->current) + u'/' + QString::number(progress->total.value_or(profile.numEpisodes()))
        : QString::number(profile.numEpisodes());
    view[QStringLiteral("metrics")] = QVariantList{
        QVariantMap{{QStringLiteral("label"), QStringLiteral("预计总用时")},
                    {QStringLiteral("value"), leRobotFormatDuration(estimate.estimatedElapsedSeconds())}},
        QVariantMap{{QStringLiteral("label"), QStringLiteral("帧率")},
                    {QStringLiteral("value"), QString::number(profile.datasetFps()) + QStringLiteral(" fps")}},
        QVariantMap{{QStringLiteral("label"), QStringLiteral("示范条数")}, {QStringLiteral("value"), episodes}},
        QVariantMap{{QStringLiteral("label"), QStringLiteral("预计录制帧数")},
                    {QStringLiteral("value"), leRobotFormatWholeNumber(estimate.recordedFrames())}}};
    QString note = leRobotFormatDuration(estimate.episodeSeconds * estimate.episodeCount) + QStringLiteral(" 动作录制");
    // The reset part is added only if it amounts to at least one second. With 4 resets of 10
    // seconds the note names 4 resets and a formatted total of 40 seconds.
    if (estimate.resetCount * estimate.resetSeconds >= 1)
        note += QStringLiteral(" + ") + QString::number(estimate.resetCount) + QStringLiteral(" 次复位（共 ")
            + leRobotFormatDuration(estimate.resetCount * estimate.resetSeconds) + QStringLiteral("）");
    view[QStringLiteral("idleNote")] = note + QStringLiteral("；不含重新采集和最终保存耗时。复位阶段不写入数据集。");

    // The camera monitor: the selection, else the first enabled camera.
    const QList<LeRobotCameraConfig> cameras = profile.enabledCameras();
    // Points into the local list, which is const and lives until the function returns, so the
    // pointer stays valid for the rows and the camera block below.
    const LeRobotCameraConfig *selected = nullptr;
    for (const LeRobotCameraConfig &camera : cameras)
        if (camera.indexOrPath == selectedCamera_)
            selected = &camera;
    // Also covers a remembered camera that has since been disabled or removed: its id matches
    // nothing, and the first enabled camera takes over. It stays null only when no camera is
    // enabled.
    if (!selected && !cameras.isEmpty())
        selected = &cameras.first();
    QVariantList rows;
    for (const LeRobotCameraConfig &camera : cameras)
        rows.append(QVariantMap{{QStringLiteral("id"), camera.indexOrPath},
                                {QStringLiteral("label"), cameraLabel(camera)},
                                {QStringLiteral("detail"), QString::number(camera.width) + QStringLiteral("×")
                                                               + QString::number(camera.height) + QStringLiteral(" · ")
                                                               + QString::number(camera.fps) + QStringLiteral(" fps")},
                                {QStringLiteral("selected"), selected && camera.indexOrPath == selected->indexOrPath}});
    view[QStringLiteral("cameras")] = rows;
    // The runtime gate may be absent, which counts as having no interpreter for the preview.
    const std::optional<QString> interpreter = state_.runtimeGate() ? state_.runtimeGate()->previewPython() : std::nullopt;
    QString cameraStatus;
    // The order matters: a missing camera is reported before a busy recorder, and that before a
    // missing interpreter. An empty status means that nothing stands in the way of the preview.
    if (!selected)
        cameraStatus = QStringLiteral("请先在配置中绑定至少一路环境相机。");
    else if (isBusy)
        cameraStatus = QStringLiteral("采集进程正在使用摄像机，结束后会恢复预览。");
    else if (!interpreter)
        cameraStatus = QStringLiteral("内置运行环境就绪后会显示实时画面。");
    view[QStringLiteral("camera")] =
        QVariantMap{{QStringLiteral("id"), selected ? selected->indexOrPath : QString()},
                    {QStringLiteral("label"), selected ? cameraLabel(*selected) : QString()},
                    {QStringLiteral("status"), cameraStatus},
                    {QStringLiteral("accent"), selected && isBusy}};
    // An empty string stands for no interpreter.
    view[QStringLiteral("previewInterpreter")] = interpreter.value_or(QString());
    view[QStringLiteral("fields")] =
        QVariantMap{{QStringLiteral("numEpisodes"), profile.numEpisodes()},
                    {QStringLiteral("episodeTimeSeconds"), profile.episodeTimeSeconds()},
                    {QStringLiteral("resetTimeSeconds"), profile.resetTimeSeconds()},
                    {QStringLiteral("datasetFps"), profile.datasetFps()},
                    {QStringLiteral("pushToHub"), profile.pushToHub()},
                    {QStringLiteral("datasetPrivate"), profile.datasetPrivate()},
                    {QStringLiteral("datasetRepoId"), profile.datasetRepoId()},
                    {QStringLiteral("taskDescription"), profile.taskDescription()},
                    {QStringLiteral("videoCodec"), memberName(profile.videoCodec())},
                    {QStringLiteral("datasetRoot"), profile.datasetRoot()},
                    {QStringLiteral("encoderThreads"), profile.encoderThreads()},
                    {QStringLiteral("encoderQueueMaxSize"), profile.encoderQueueMaxSize()},
                    {QStringLiteral("imageWriterProcesses"), profile.imageWriterProcesses()},
                    {QStringLiteral("imageWriterThreadsPerCamera"), profile.imageWriterThreadsPerCamera()},
                    {QStringLiteral("videoEncodingBatchSize"), profile.videoEncodingBatchSize()},
                    {QStringLiteral("datasetVideo"), profile.datasetVideo()},
                    {QStringLiteral("streamingEncoding"), profile.streamingEncoding()},
                    {QStringLiteral("resumeRecording"), profile.resumeRecording()},
                    {QStringLiteral("playSounds"), profile.playSounds()}};
    view[QStringLiteral("taskPresets")] = leRobotTaskPresetOptions(profile);
    view[QStringLiteral("hubRecovery")] = leRobotHubRecoveryMap(task->failureHint());
    view[QStringLiteral("advancedTask")] = leRobotAdvancedTaskWarning(profile);
    QVariantList codecs;
    // The value is the name that setChoice turns back into a codec, while the label is only for
    // display.
    for (LeRobotVideoCodec codec : kLeRobotVideoCodecs)
        codecs.append(QVariantMap{{QStringLiteral("value"), memberName(codec)}, {QStringLiteral("label"), label(codec)}});
    view[QStringLiteral("videoCodecOptions")] = codecs;
    // The Hub row while upload is on.
    view[QStringLiteral("hub")] = profile.pushToHub() ? leRobotHubAuthenticationStatus(inputs.hubAuthenticated,
                                                                                       profile.datasetRepoId(),
                                                                                       QStringLiteral("Hub 项目地址"))
                                                      : QVariantMap();
    view[QStringLiteral("status")] = task->statusMessage();
    view[QStringLiteral("error")] = task->statusIsError();
    return view;
}

// Returns false only for an incomplete dataset, after putting its message in the status. A ready
// dataset switches the profile to resuming, so runRecord must call this before it builds the
// command from the profile.
bool LeRobotRecordStep::prepareDestination()
{
    const LeRobotDatasetDirectoryInspection found = inspectLeRobotDatasetDirectory(datasetFolder());
    if (const std::optional<QString> issue = leRobotRecordDestinationIssue(found)) {
        state_.task()->setStatus(*issue, true);
        return false;
    }
    if (found.status != LeRobotDatasetDirectoryStatus::ready)
        return true;
    // The profile is saved before the status is set, so the message about continuing describes
    // settings that are already in force.
    continueRecordedDataset(found.totalEpisodes);
    state_.task()->setStatus(QStringLiteral("检测到已有 ") + QString::number(found.totalEpisodes)
                                 + QStringLiteral(" 条示范，本次将安全续录。"),
                             false);
    return true;
}

void LeRobotRecordStep::repairDestination()
{
    const LeRobotExperienceServices &services = state_.services();
    if (!services.workspacePaths)
        return;
    // Must be read before the profile is saved, because datasetFolder() is worked out from the
    // current profile and would then give the new project's folder.
    const QString old = datasetFolder();
    const QString base = state_.profile().datasetRepoId().trimmed();
    const QString home = services.workspacePaths->lerobotHome();
    QString candidate = base + QStringLiteral("-new");
    // Looks for the first name not yet taken under the LeRobot home. For "local/demo" it tries
    // "local/demo-new", then "local/demo-new-2", then "local/demo-new-3". The loop ends at the
    // first path that does not exist, so an existing folder is not reused.
    for (int n = 2; QFileInfo::exists(joinLeRobotNativePath(home, {candidate})); ++n)
        candidate = base + QStringLiteral("-new-") + QString::number(n);
    // Besides the new id, the custom root is cleared so that the project does not carry over the
    // old folder, and the ready flag, episode count and resume flag go back to those of an empty
    // dataset.
    state_.saveProfile(state_.profile().copyWith({.datasetRepoId = candidate,
                                                  .datasetRoot = QString(),
                                                  .datasetReady = false,
                                                  .recordedEpisodes = 0,
                                                  .resumeRecording = false}));
    state_.task()->setStatus(QStringLiteral("已创建新的本地体验项目，上次未完成的文件仍保留。"), false);
    // Both places go to the log so that the user can still find the data left behind.
    state_.task()->appendLogLine(QStringLiteral("保留未完成数据：") + old);
    state_.task()->appendLogLine(QStringLiteral("新的体验项目：") + candidate);
}

void LeRobotRecordStep::repairIssue()
{
    if (busy())
        return;
    // No value means the settings are valid, so the problem taken up is the destination. Otherwise
    // only the recording parameters are reset and the project stays the same.
    if (!validateLeRobotRecordingProfile(state_.profile()))
        repairDestination();
    else
        state_.saveProfile(state_.profile().copyWithRecordingDefaults());
}

// A coroutine that gives up at the first failed check. Each wait can outlast this object or the
// shared state, so after a wait both must be checked again before any member is used.
QCoro::Task<> LeRobotRecordStep::runRecord()
{
    if (busy())
        co_return;
    LeRobotTaskExecution *task = state_.task();
    // Checked here again, even though the page disables its button, because this method can be
    // called without going through the view.
    const std::optional<QString> issue = validateLeRobotRecordingProfile(state_.profile());
    if (issue) {
        task->setStatus(*issue, true);
        co_return;
    }
    // Runs before the waits because it may change the profile. The command below reads the profile
    // afresh and so picks up the resume flag.
    if (!prepareDestination())
        co_return;
    // Turns null when this object is destroyed, which is how the code after each wait learns that
    // it may no longer touch its members.
    QPointer<LeRobotRecordStep> self(this);
    auto checking = ensureLeRobotStorageAvailable(state_, QStringLiteral("数据采集"), datasetFolder(),
                                                  kLeRobotRecordingStorageBytes);
    if (!co_await checking || !self)
        co_return;
    auto guarding = state_.ensurePortsConnected(true, true);
    // The order of the tests matters: state_ is reached through this object, so self has to be
    // tested before state_.disposed() is called.
    if (!co_await guarding || !self || state_.disposed())
        co_return;
    // A preview can hold the cameras only if this page is open and an interpreter for it exists.
    // In other cases the flag and the pause are skipped.
    const bool monitorLive = state_.selectedSection() == LeRobotWorkspaceSection::record
        && state_.runtimeGate() && state_.runtimeGate()->previewPython();
    // Runs on every way out below, including a declined dialog or a failed camera check, so the
    // page cannot stay busy. After a live preview the flag therefore remains set through the whole
    // recording and the verification. The test of self comes first, because the flag is a member
    // of an object that may be gone.
    const auto release = qScopeGuard([self, this] {
        if (!self || !releasingCameraPreview_)
            return;
        releasingCameraPreview_ = false;
        Q_EMIT changed();
    });
    if (monitorLive) {
        releasingCameraPreview_ = true;
        task->setStatus(QStringLiteral("正在释放摄像机预览，准备开始采集。"), false, false);
        // Listeners must hear of the flag before the pause starts, since the 450 ms are there for
        // them to close their previews.
        Q_EMIT changed();
        co_await QCoro::sleepFor(kPreviewRelease);
        if (!self || state_.disposed())
            co_return;
    }
    auto camerasThere = state_.cameraStep()->ensureCamerasConnected();
    if (!co_await camerasThere || !self || state_.disposed())
        co_return;
    // The safety question is the last step before the command starts, so the arms do not move for
    // recording until the user has agreed.
    auto confirming = state_.safety()->ask(leRobotMotionSafetyDialog(QStringLiteral("开始数据采集")));
    if (!co_await confirming || !self || state_.disposed())
        co_return;
    const LeRobotCommandBuilder commands(*state_.services().runtimePaths, *state_.services().workspacePaths);
    // The builder takes the profile as it is now, after any change made by prepareDestination or
    // during the waits.
    auto running = task->run(commands.record(state_.profile()));
    const std::optional<LeRobotCommandResult> result = co_await running;
    // An empty result means there is no exit code to judge, so neither verification nor recovery
    // follows.
    if (!self || state_.disposed() || !result)
        co_return;
    if (result->exitCode == 0) {
        auto verifying = verifyLeRobotDataset(state_, true);
        co_await verifying;
        co_return;
    }
    const std::optional<LeRobotFailureHint> &hint = task->failureHint();
    // Only a Hub access or network failure suggests that the local recording itself is complete.
    // Other failures leave the profile as it was.
    if (hint && (hint->kind == LeRobotFailureKind::repositoryAccess || hint->kind == LeRobotFailureKind::networkUnavailable))
        preserveLocalDatasetAfterHubFailure();
}

void LeRobotRecordStep::preserveLocalDatasetAfterHubFailure()
{
    const LeRobotDatasetDirectoryInspection found = inspectLeRobotDatasetDirectory(datasetFolder());
    // The failure kind alone is not enough: the folder must inspect as ready and hold at least one
    // episode before the profile is marked trainable.
    if (found.status != LeRobotDatasetDirectoryStatus::ready || found.totalEpisodes < 1)
        return;
    continueRecordedDataset(found.totalEpisodes);
    state_.task()->appendFailureRecoveryDetail(
        QStringLiteral("云端同步未完成，但本机已完整保存 ") + QString::number(found.totalEpisodes)
        + QStringLiteral(" 条示范。可以先继续训练；前往“数据集”点击“同步到 Hub”即可重试，无需重新录制。"));
}

void LeRobotRecordStep::continueRecordedDataset(qint64 episodes)
{
    // The replay episode is clamped on the already updated copy, so it cannot point past the new
    // count, and everything goes out in a single save.
    state_.saveProfile(state_.profile()
                           .copyWith({.datasetReady = true, .recordedEpisodes = episodes, .resumeRecording = true})
                           .copyWithClampedReplayEpisode(episodes));
}

// The one path for all control lines, to the recorder as well as to a policy evaluation. Stop is
// handled apart because it must get through even while another action is pending or before any
// progress exists.
void LeRobotRecordStep::sendControl(const QString &line, const QString &message)
{
    LeRobotTaskExecution *task = state_.task();
    if (!task->isRunning(kRecordCommand) && !task->isRunning(kPolicyCommand))
        return;
    if (line == kStop) {
        if (task->gracefulStopRequested())
            return;
        // A stop overrides an unanswered episode action, so its label must not stay on the button.
        pending_.reset();
        task->setStatus(message, false);
        // If the line cannot be delivered, the task would never learn of the request, so it is
        // terminated instead of being left running.
        if (!task->requestGracefulStop(line)) {
            task->appendLogLine(QStringLiteral("安全停止指令未能送达，正在强制终止任务。"));
            task->cancelRunningCommand();
        }
        Q_EMIT changed();
        return;
    }
    const std::optional<LeRobotTaskProgress> &progress = task->progress();
    // Episode actions need a known phase to wait on, and only one may be outstanding. This keeps a
    // double click from ending the next episode as well.
    if (!progress || pending_ || task->gracefulStopRequested())
        return;
    QString label = QStringLiteral("正在结束当前示范");
    // Redo is tested before the phase, so it keeps its own label during a reset too. The same done
    // line reads as ending an episode while recording and as starting the next one while
    // resetting.
    if (line == kRedo)
        label = QStringLiteral("正在准备重新采集");
    else if (progress->phase == LeRobotTaskPhase::resetting)
        label = QStringLiteral("正在开始下一条示范");
    // Phase and counter are stored before the line is sent, so that a recorder answering at once
    // is still seen as having changed.
    pending_ = LeRobotPendingEpisodeAction{progress->phase, task->recorderPhaseChanges(), label};
    task->setStatus(message, false);
    if (!task->sendControlLine(line)) {
        // Nothing was delivered, so no phase change would come to clear the action, and the
        // episode buttons would stay off.
        pending_.reset();
        task->setStatus(QStringLiteral("控制指令未能送达，请停止任务后重试。"), true);
    }
    Q_EMIT changed();
}

void LeRobotRecordStep::episodeDone()
{
    const std::optional<LeRobotTaskProgress> &progress = state_.task()->progress();
    // Only the status text depends on the phase. The line sent is the same in both cases.
    const bool resetting = progress && progress->phase == LeRobotTaskPhase::resetting;
    sendControl(kDone, resetting ? QStringLiteral("已确认场景复位，正在进入下一条示范。")
                                 : QStringLiteral("正在结束并保存当前示范。"));
}

void LeRobotRecordStep::episodeRedo()
{
    sendControl(kRedo, QStringLiteral("当前示范将被丢弃，正在准备重新采集。"));
}

void LeRobotRecordStep::stopGracefully()
{
    sendControl(kStop, QStringLiteral("正在安全结束采集：当前未完成片段会被丢弃，已完成的示范将保存。"));
}

void LeRobotRecordStep::stop()
{
    // Only a running recorder that has not been asked yet is ended gracefully. A second press, or
    // any other task, goes to a plain cancel.
    if (recorderRunning() && !state_.task()->gracefulStopRequested())
        stopGracefully();
    else
        state_.task()->cancel();
}

void LeRobotRecordStep::login(const QString &token)
{
    // Ignored while busy. The token is passed straight on and not stored in this object.
    if (!busy())
        loginLeRobotHub(state_, token);
}

void LeRobotRecordStep::selectCamera(const QString &id)
{
    // The choice is kept in this object and not in the profile, and an unknown id is accepted
    // because view() falls back to the first enabled camera. Selecting the same camera again emits
    // nothing.
    if (busy() || selectedCamera_ == id)
        return;
    selectedCamera_ = id;
    Q_EMIT changed();
}

// The field names match the keys that view() lists under "fields"; an unknown name is ignored. No
// range is checked here: the validator judges the saved profile when the view is built and again
// in runRecord.
void LeRobotRecordStep::setNumber(const QString &field, qint64 value)
{
    // The profile must not change under a running recorder, so this and the other setters drop the
    // edit without a message.
    if (busy())
        return;
    const LeRobotProfile &profile = state_.profile();
    if (field == QLatin1String("numEpisodes"))
        state_.saveProfile(profile.copyWith({.numEpisodes = value}));
    else if (field == QLatin1String("episodeTimeSeconds"))
        state_.saveProfile(profile.copyWith({.episodeTimeSeconds = value}));
    else if (field == QLatin1String("resetTimeSeconds"))
        state_.saveProfile(profile.copyWith({.resetTimeSeconds = value}));
    else if (field == QLatin1String("datasetFps"))
        state_.saveProfile(profile.copyWith({.datasetFps = value}));
    else if (field == QLatin1String("encoderThreads"))
        state_.saveProfile(profile.copyWith({.encoderThreads = value}));
    else if (field == QLatin1String("encoderQueueMaxSize"))
        state_.saveProfile(profile.copyWith({.encoderQueueMaxSize = value}));
    else if (field == QLatin1String("imageWriterProcesses"))
        state_.saveProfile(profile.copyWith({.imageWriterProcesses = value}));
    else if (field == QLatin1String("imageWriterThreadsPerCamera"))
        state_.saveProfile(profile.copyWith({.imageWriterThreadsPerCamera = value}));
    else if (field == QLatin1String("videoEncodingBatchSize"))
        state_.saveProfile(profile.copyWith({.videoEncodingBatchSize = value}));
}

// Works like setNumber for the switches. A resume flag turned off here is turned on again by
// prepareDestination if the folder already holds a ready dataset.
void LeRobotRecordStep::setFlag(const QString &field, bool on)
{
    if (busy())
        return;
    const LeRobotProfile &profile = state_.profile();
    if (field == QLatin1String("pushToHub"))
        state_.saveProfile(profile.copyWith({.pushToHub = on}));
    else if (field == QLatin1String("datasetPrivate"))
        state_.saveProfile(profile.copyWith({.datasetPrivate = on}));
    else if (field == QLatin1String("resumeRecording"))
        state_.saveProfile(profile.copyWith({.resumeRecording = on}));
    else if (field == QLatin1String("datasetVideo"))
        state_.saveProfile(profile.copyWith({.datasetVideo = on}));
    else if (field == QLatin1String("streamingEncoding"))
        state_.saveProfile(profile.copyWith({.streamingEncoding = on}));
    else if (field == QLatin1String("playSounds"))
        state_.saveProfile(profile.copyWith({.playSounds = on}));
}

void LeRobotRecordStep::setChoice(const QString &field, const QString &name)
{
    if (busy() || field != QLatin1String("videoCodec"))
        return;
    // A name that matches no codec leaves the profile as it is.
    if (const std::optional<LeRobotVideoCodec> codec = leRobotEnumNamed<LeRobotVideoCodec>(name))
        state_.saveProfile(state_.profile().copyWith({.videoCodec = *codec}));
}

void LeRobotRecordStep::applyTaskPreset(const QString &id)
{
    if (busy())
        return;
    for (const LeRobotTaskPreset &preset : leRobotTaskPresets()) {
        // The profile is read at the moment of the match, so the preset is laid over the current
        // settings. An unknown id changes nothing.
        if (preset.id == id)
            state_.saveProfile(leRobotProfileWithTaskPreset(state_.profile(), preset));
    }
}

// Text is saved exactly as typed, with surrounding spaces; repairDestination trims the repository
// id itself before it derives a new name.
void LeRobotRecordStep::setText(const QString &field, const QString &text)
{
    if (busy())
        return;
    const LeRobotProfile &profile = state_.profile();
    if (field == QLatin1String("datasetRepoId"))
        state_.saveProfile(profile.copyWith({.datasetRepoId = text}));
    else if (field == QLatin1String("taskDescription"))
        state_.saveProfile(profile.copyWith({.taskDescription = text}));
    else if (field == QLatin1String("datasetRoot"))
        state_.saveProfile(profile.copyWith({.datasetRoot = text}));
}
