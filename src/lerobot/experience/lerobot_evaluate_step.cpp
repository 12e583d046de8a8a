/*
 * Decides whether a policy may run or a recorded episode may be replayed on the arms, carries both
 * out, and gathers what the page shows into one map. The profile, run count and status live in the
 * shared state_, whose signals are passed on as changed. The issue methods return the first
 * obstacle they find, or nothing, and serve both view and the run methods. Each run method repeats
 * its checks, makes sure the ports are connected and asks for confirmation before it hands a
 * command to the shared task.
 */
#include "lerobot/experience/lerobot_evaluate_step.h"

#include "lerobot/commands/lerobot_command_builder.h"
#include "lerobot/experience/lerobot_dataset_verification.h"
#include "lerobot/experience/lerobot_episode_preview_format.h"
#include "lerobot/experience/lerobot_experience_state.h"
#include "lerobot/experience/lerobot_replay_range.h"
#include "lerobot/experience/lerobot_safety_dialogs.h"
#include "lerobot/experience/lerobot_step_formats.h"
#include "lerobot/experience/lerobot_storage_check.h"
#include "lerobot/experience/lerobot_train_step.h"
#include "lerobot/workflow/lerobot_dataset_directory_inspection.h"
#include "lerobot/workflow/lerobot_evaluation_validation.h"

#include <QDir>
#include <QPointer>

namespace {

const QString kPolicyRunCommandId = QStringLiteral("evaluate.policy");
const QString kPolicyRunStopLine = QStringLiteral("record.stop");
// The space asked for before a policy run, 2 GiB. The LL makes the product 64-bit, as 2147483648
// is one more than a 32-bit int can hold.
constexpr qint64 kPolicyRunStorageBytes = 2LL * 1024 * 1024 * 1024;

// Two folders name the same place once separators, "." and ".." and a trailing
// separator are set aside.
bool isSameStorageFolder(const QString &a, const QString &b)
{
    // Compares the text of the paths without touching the disk, so it also works for folders not
    // created yet: "a/b/../c/" and "a/c" are equal.
    return QDir::cleanPath(QDir::fromNativeSeparators(a)) == QDir::cleanPath(QDir::fromNativeSeparators(b));
}

// Why runs cannot be written where the profile puts them: the training dataset's folder,
// or a folder holding an unfinished dataset.
std::optional<QString> evaluationDestinationIssue(const LeRobotCommandBuilder &commands, const LeRobotProfile &profile)
{
    // Tested first, because a finished training dataset would pass the next test and runs would
    // then be written among the demonstrations.
    if (isSameStorageFolder(commands.resolveDatasetStorageDirectory(profile), commands.resolveEvaluationDatasetStorageDirectory(profile)))
        return QStringLiteral("运行结果保存位置与训练数据相同。请恢复独立的评估项目。");
    // A missing folder passes, and so does a complete one, so results of earlier runs do not block
    // the next run.
    if (commands.evaluationDatasetDirectoryExists(profile) && !commands.evaluationDatasetReady(profile))
        return QStringLiteral("检测到未完成的运行结果目录。请创建新的评估项目后重试，原文件会保留。");
    return std::nullopt;
}

} // namespace

QString leRobotEvaluationDatasetDisplayName(const LeRobotProfile &profile)
{
    const QString id = profile.evaluationRepoId().trimmed();
    if (id.isEmpty())
        return QStringLiteral("未设置运行结果项目");
    if (id == kLeRobotDefaultEvaluationRepoId)
        return QStringLiteral("SO-ARM101 运行结果");
    const QStringList parts = id.split(u'/', Qt::SkipEmptyParts);
    // Searched from the end for the last part that is not blank: "local/eval_run" gives
    // "eval_run". An id of slashes alone has no parts and is returned as it is.
    for (auto part = parts.crbegin(); part != parts.crend(); ++part) {
        if (!part->trimmed().isEmpty())
            return *part;
    }
    return id;
}

LeRobotEvaluateStep::LeRobotEvaluateStep(LeRobotExperienceState &state, QObject *parent) : QObject(parent), state_(state)
{
    // view draws on the profile, the status and the task, so a change in one of the three must
    // reach whoever shows the map.
    connect(&state_, &LeRobotExperienceState::changed, this, &LeRobotEvaluateStep::changed);
    connect(&state_, &LeRobotExperienceState::feedbackChanged, this, &LeRobotEvaluateStep::changed);
    connect(state_.task(), &LeRobotTaskExecution::activeChanged, this, &LeRobotEvaluateStep::changed);
}

bool LeRobotEvaluateStep::busy() const
{
    return state_.task()->active();
}

bool LeRobotEvaluateStep::policyRunning() const
{
    return state_.task()->isRunning(kPolicyRunCommandId);
}

bool LeRobotEvaluateStep::hardwareReady() const
{
    return !hardwareIssue();
}

// The tests follow the order of the setup: pairing, ports, cameras, motors and calibration, then
// teleoperation. The user is thus sent to the earliest step still open, and later tests can build
// on the earlier ones.
std::optional<QString> LeRobotEvaluateStep::hardwareIssue() const
{
    const LeRobotProfile &profile = state_.profile();
    if (!profile.devicePairingConfirmed())
        return QStringLiteral("请先确认主臂与从臂，并按顺序完成设备配置。");
    if (!profile.hasPorts() || profile.hasDuplicatePorts())
        return QStringLiteral("请先为主臂和从臂绑定两个不同的 USB 连接。");
    if (!state_.selectedPortsAvailable())
        return state_.selectedPortsUnavailableMessage();
    if (!profile.hasConfiguredCameras())
        return QStringLiteral("请先检测摄像头，并指定至少一路能覆盖完整工作区的环境相机。");
    if (!profile.followerMotorsConfigured() || !profile.leaderMotorsConfigured() || !profile.followerCalibrated()
        || !profile.leaderCalibrated())
        return QStringLiteral("请先完成主臂和从臂的连接检查与校准。");
    if (!profile.teleopVerified())
        return QStringLiteral("请先完成遥操作验证，确认两台机械臂动作正常。");
    return std::nullopt;
}

bool LeRobotEvaluateStep::needsDataset() const
{
    const LeRobotProfile &profile = state_.profile();
    // A policy path is enough by itself, so a dataset is missed only when no policy is chosen
    // either. Hardware comes first: while it has an issue this stays false.
    return hardwareReady() && profile.policyPath().trimmed().isEmpty() && !profile.datasetReady();
}

std::optional<QString> LeRobotEvaluateStep::parameterIssue() const
{
    const LeRobotProfile &profile = state_.profile();
    // Faulty profile values are reported before the folders, which are worked out from the same
    // profile.
    if (std::optional<QString> invalid = validateLeRobotEvaluationProfile(profile))
        return invalid;
    const LeRobotExperienceServices &services = state_.services();
    // Without both path services no folder can be resolved, so the destination test is skipped and
    // not reported as an issue.
    if (!services.runtimePaths || !services.workspacePaths)
        return std::nullopt;
    return evaluationDestinationIssue(LeRobotCommandBuilder(*services.runtimePaths, *services.workspacePaths), profile);
}

std::optional<QString> LeRobotEvaluateStep::evaluationIssue() const
{
    // From here the order is hardware, task, dataset, destination, policy. view derives its button
    // from the same conditions, so a new test here needs a matching case there.
    if (std::optional<QString> hardware = hardwareIssue())
        return hardware;
    const LeRobotProfile &profile = state_.profile();
    if (!profile.hasDatasetConfig())
        return QStringLiteral("请先选择要运行的体验任务。");
    if (profile.policyPath().trimmed().isEmpty() && !profile.datasetReady())
        return QStringLiteral("请先完成并验证至少一条示范数据，然后开始训练。");
    if (std::optional<QString> destination = parameterIssue())
        return destination;
    return state_.trainStep()->policyIssue();
}

std::optional<QString> LeRobotEvaluateStep::replayRangeIssue() const
{
    return leRobotReplayRangeIssue(state_.profile());
}

bool LeRobotEvaluateStep::canEvaluate() const
{
    return !busy() && state_.profile().canEvaluate() && state_.selectedPortsAvailable() && !evaluationIssue();
}

bool LeRobotEvaluateStep::canReplay() const
{
    // Replay needs neither a policy nor a place for results, so evaluationIssue is not asked. A
    // bad episode range does not turn this false either; view reports it separately and runReplay
    // refuses it.
    return !busy() && state_.profile().canReplay() && state_.selectedPortsAvailable();
}

QVariantMap LeRobotEvaluateStep::view() const
{
    const LeRobotProfile &profile = state_.profile();
    LeRobotTaskExecution *task = state_.task();
    const std::optional<QString> issue = evaluationIssue();
    const std::optional<QString> destination = parameterIssue();
    const bool isBusy = busy();
    const int runs = state_.evaluationRunCount();

    // The button that mends the first issue.
    QString issueAction;
    // "train" is what remains once the destination, the hardware and the dataset are ruled out,
    // for instance when no usable policy is chosen. With no issue the action stays empty.
    if (issue)
        issueAction = destination         ? QStringLiteral("repair")
                    : !hardwareReady()    ? QStringLiteral("configure")
                    : needsDataset()      ? QStringLiteral("dataset")
                                          : QStringLiteral("train");

    QStringList cameraLabels;
    for (const LeRobotCameraConfig &camera : profile.enabledCameras())
        cameraLabels.append(leRobotDatasetCameraLabel(camera.name));
    const QString policy = profile.policyPath().trimmed();
    // Empty sections are skipped, so a trailing separator does no harm: "runs/act/" gives "act".
    QString policyName = QDir::fromNativeSeparators(policy).section(u'/', -1, -1, QString::SectionSkipEmpty);
    // Once a graceful stop has been asked for, both stop labels change to the forced one, in step
    // with stop(), where the next call cancels the task.
    const bool graceful = task->gracefulStopRequested();
    const std::optional<LeRobotTaskProgress> &progress = task->progress();
    const std::optional<QString> range = replayRangeIssue();
    return {
        {QStringLiteral("busy"), isBusy},
        {QStringLiteral("issue"), issue.value_or(QString())},
        {QStringLiteral("parameterIssue"), destination.value_or(QString())},
        {QStringLiteral("issueAction"), issueAction},
        {QStringLiteral("replayRangeIssue"), range.value_or(QString())},
        {QStringLiteral("canEvaluate"), canEvaluate()},
        {QStringLiteral("canReplay"), canReplay()},
        {QStringLiteral("runCount"), runs},
        {QStringLiteral("complete"), !isBusy && runs > 0 && !issue},
        {QStringLiteral("policyRunning"), policyRunning()},
        {QStringLiteral("stopLabel"), graceful ? QStringLiteral("强制停止") : QStringLiteral("立即停止")},
        {QStringLiteral("runStopLabel"), graceful ? QStringLiteral("强制停止") : QStringLiteral("停止运行")},
        {QStringLiteral("policyName"), policy.isEmpty() ? QStringLiteral("未选择训练结果") : policyName},
        {QStringLiteral("destinationName"), leRobotEvaluationDatasetDisplayName(profile)},
        {QStringLiteral("strategy"), leRobotPolicyStrategyName(profile.policyType())},
        {QStringLiteral("policySet"), !policy.isEmpty()},
        {QStringLiteral("fps"), QString::number(profile.datasetFps()) + QStringLiteral(" fps")},
        {QStringLiteral("datasetText"),
         profile.datasetReady() ? leRobotDatasetDisplayName(profile) + QStringLiteral("；任务：“") + profile.taskDescription()
                                      + QStringLiteral("”；") + QString::number(profile.datasetFps()) + QStringLiteral(" fps。")
                                : QStringLiteral("尚未完成或验证示范数据。")},
        {QStringLiteral("camerasText"),
         cameraLabels.isEmpty() ? QStringLiteral("未配置相机。")
                                : QStringLiteral("已配置 ") + QString::number(cameraLabels.size()) + QStringLiteral(" 路相机：")
                                      + cameraLabels.join(QStringLiteral("、")) + QStringLiteral("。")},
        {QStringLiteral("taskName"), profile.taskDescription().trimmed()},
        {QStringLiteral("detail"), progress && progress->detail ? *progress->detail : QString()},
        {QStringLiteral("fields"),
         QVariantMap{{QStringLiteral("replayEpisode"), profile.replayEpisode() + 1},
                     {QStringLiteral("policyPath"), profile.policyPath()},
                     {QStringLiteral("evaluationRepoId"), profile.evaluationRepoId()},
                     {QStringLiteral("evaluationRoot"), profile.evaluationRoot()}}},
        {QStringLiteral("status"), state_.statusMessage()},
        {QStringLiteral("error"), state_.statusIsError()},
    };
}

QCoro::Task<> LeRobotEvaluateStep::runReplay()
{
    if (busy())
        co_return;
    LeRobotTaskExecution *task = state_.task();
    const LeRobotProfile &profile = state_.profile();
    // One of the two counts is enough: a ready dataset passes with 0 recorded episodes as long as
    // the profile's numEpisodes is at least 1.
    if (!profile.datasetReady() || (profile.recordedEpisodes() < 1 && profile.numEpisodes() < 1)) {
        task->setStatus(QStringLiteral("请先完成并验证至少一条示范数据，再进行动作回放。"), true, false);
        co_return;
    }
    if (!ensureLeRobotDatasetAvailable(state_, QStringLiteral("动作回放")))
        co_return;
    // Checked only now because the dataset check above may have changed the episode count and the
    // replay episode in the profile.
    if (const std::optional<QString> range = replayRangeIssue()) {
        task->setStatus(*range, true, false);
        co_return;
    }
    // The page can go away during each wait below. self is tested before state_, since state_ is a
    // member and must not be read once this object is gone.
    QPointer<LeRobotEvaluateStep> self(this);
    auto guarding = state_.ensurePortsConnected(true, false);
    if (!co_await guarding || !self || state_.disposed())
        co_return;
    // Asked after the connection check, so that the confirmation comes right before the arms move.
    auto confirming =
        state_.safety()->ask(leRobotMotionSafetyDialog(QStringLiteral("回放示范动作"), LeRobotMotionSafetyMode::autonomous));
    if (!co_await confirming || !self || state_.disposed())
        co_return;
    const LeRobotCommandBuilder commands(*state_.services().runtimePaths, *state_.services().workspacePaths);
    // The profile is read again here, so the command reflects changes made while the checks and
    // the dialog were open.
    auto running = task->run(commands.replay(state_.profile()));
    co_await running;
}

QCoro::Task<> LeRobotEvaluateStep::runPolicyEvaluation()
{
    if (busy())
        co_return;
    LeRobotTaskExecution *task = state_.task();
    // Asked again at the start, since the state may have changed after the page last read
    // canEvaluate.
    if (const std::optional<QString> issue = evaluationIssue()) {
        task->setStatus(*issue, true);
        co_return;
    }
    // The training device is passed on only when there is a runtime gate to ask; otherwise the
    // builder gets no device.
    const LeRobotCommandBuilder commands(*state_.services().runtimePaths, *state_.services().workspacePaths,
                                         state_.runtimeGate() ? std::optional(state_.runtimeGate()->trainingDevice())
                                                              : std::nullopt);
    QPointer<LeRobotEvaluateStep> self(this);
    // Comes before the ports, cameras and dialog, so a full disk is reported before the user is
    // asked to confirm any motion.
    auto checking = ensureLeRobotStorageAvailable(state_, QStringLiteral("策略运行结果保存"),
                                                  commands.resolveEvaluationDatasetStorageDirectory(state_.profile()),
                                                  kPolicyRunStorageBytes);
    if (!co_await checking || !self || state_.disposed())
        co_return;
    auto guarding = state_.ensurePortsConnected(true, false);
    if (!co_await guarding || !self || state_.disposed())
        co_return;
    // Replay has no such step; a policy run also needs the configured cameras to be connected.
    auto camerasThere = state_.cameraStep()->ensureCamerasConnected();
    if (!co_await camerasThere || !self || state_.disposed())
        co_return;
    auto confirming =
        state_.safety()->ask(leRobotMotionSafetyDialog(QStringLiteral("运行训练策略"), LeRobotMotionSafetyMode::autonomous));
    if (!co_await confirming || !self || state_.disposed())
        co_return;
    // Only this policy type needs a model prepared beforehand. A failed preparation ends the run
    // before any command is started.
    if (state_.profile().policyType() == LeRobotPolicyType::smolVla) {
        auto preparing = state_.trainStep()->ensureSmolVlaModelPrepared();
        if (!co_await preparing || !self || state_.disposed())
            co_return;
    }
    // Kept for the comparison after the run, which tells whether a stopped run still added a
    // result.
    const int before = state_.evaluationRunCount();
    auto running = task->run(commands.evaluatePolicy(state_.profile()));
    const std::optional<LeRobotCommandResult> result = co_await running;
    // With no result or a failing exit code, the run count stays unchanged and no closing message
    // replaces the status.
    if (!self || state_.disposed() || !result || result->exitCode != 0)
        co_return;
    // The count comes from the folder and is not simply raised by one, because a run may end
    // without saving anything.
    const LeRobotDatasetDirectoryInspection runs =
        inspectLeRobotDatasetDirectory(commands.resolveEvaluationDatasetStorageDirectory(state_.profile()), false);
    const bool ready = runs.status == LeRobotDatasetDirectoryStatus::ready;
    // If the folder cannot be read as a ready dataset, the old count stands and is not reset to 0.
    const int count = ready ? int(runs.totalEpisodes) : before;
    const std::optional<LeRobotTaskProgress> &progress = task->progress();
    // A stop is recognised by the progress title alone, so this text must stay identical to the
    // one the task reports.
    const bool stopped = progress && progress->title == QStringLiteral("自主运行已停止");
    const QString total = QString::number(count);
    QString message;
    // With 3 runs before, a stopped run that leaves 4 in the folder was saved in full; if 3
    // remain, the unfinished one was left out.
    if (stopped && count > before)
        message = QStringLiteral("自主运行已停止；本次完整结果已经保存，当前共有 ") + total + QStringLiteral(" 次运行记录。");
    else if (stopped)
        message = QStringLiteral("自主运行已停止，未完成的运行不会写入结果。已有记录保持不变。");
    else if (ready)
        message = QStringLiteral("自主运行已完成并保存，当前共有 ") + total + QStringLiteral(" 次运行记录。可以复位场景后再次体验。");
    else
        message = QStringLiteral("自主运行已完成。运行结果正在整理；稍后可再次运行。");
    state_.setEvaluationRunCount(count);
    task->setStatus(message, false);
}

void LeRobotEvaluateStep::stopPolicyRunGracefully()
{
    // The stop travels as a control line through the record step, so the program can end by itself
    // instead of being cancelled.
    state_.recordStep()->sendControl(kPolicyRunStopLine, QStringLiteral("正在停止自主运行：未完成的运行片段不会写入结果。"));
    Q_EMIT changed();
}

void LeRobotEvaluateStep::stop()
{
    // The first call during a policy run asks for a graceful end and the next one cancels. Another
    // task, such as a replay, is cancelled at once.
    if (policyRunning() && !state_.task()->gracefulStopRequested())
        stopPolicyRunGracefully();
    else
        state_.task()->cancel();
}

bool LeRobotEvaluateStep::evaluationDestinationRejected(const LeRobotProfile &candidate) const
{
    // Both path services must exist, as they are dereferenced here; repairEvaluationDestination
    // tests them before its first call.
    const LeRobotCommandBuilder commands(*state_.services().runtimePaths, *state_.services().workspacePaths);
    return evaluationDestinationIssue(commands, candidate).has_value();
}

void LeRobotEvaluateStep::repairEvaluationDestination()
{
    if (busy() || !state_.services().runtimePaths || !state_.services().workspacePaths)
        return;
    QString id = kLeRobotDefaultEvaluationRepoId;
    // The root is emptied along with the new id, so a folder chosen earlier cannot lead back to
    // the rejected place. The later candidates are copies and keep it empty.
    LeRobotProfile candidate = state_.profile().copyWith({.evaluationRepoId = id, .evaluationRoot = QString()});
    // Tries the default id, then the same with "-2", "-3" and so on until one is accepted. If the
    // default and "-2" are rejected, "-3" is saved. No folder is moved or deleted, and the loop
    // relies on different ids leading to different folders.
    for (int counter = 2; evaluationDestinationRejected(candidate); ++counter) {
        id = kLeRobotDefaultEvaluationRepoId + u'-' + QString::number(counter);
        candidate = candidate.copyWith({.evaluationRepoId = id});
    }
    state_.saveProfile(candidate);
    state_.task()->setStatus(QStringLiteral("已选择独立的运行结果项目：") + id + QStringLiteral("。"), false);
}

void LeRobotEvaluateStep::repairReplaySelection()
{
    if (!busy())
        repairLeRobotReplaySelection(state_);
}

void LeRobotEvaluateStep::setReplayEpisode(qint64 oneBased)
{
    if (busy())
        return;
    // The page counts episodes from 1 and the profile from 0: 3 is stored as 2, while 0 and
    // negative input become 0. The profile's own clamp is applied after that.
    const qint64 index = oneBased < 1 ? 0 : oneBased - 1;
    state_.saveProfile(state_.profile().copyWith({.replayEpisode = index}).copyWithClampedReplayEpisode());
}

void LeRobotEvaluateStep::setText(const QString &field, const QString &text)
{
    // As with the other edits here, the profile is left alone while a task is running.
    if (busy())
        return;
    const LeRobotProfile &profile = state_.profile();
    // The text is saved as typed, blanks included, which is why the readers above trim it. An
    // unknown field name changes nothing.
    if (field == QLatin1String("policyPath"))
        state_.saveProfile(profile.copyWith({.policyPath = text}));
    else if (field == QLatin1String("evaluationRepoId"))
        state_.saveProfile(profile.copyWith({.evaluationRepoId = text}));
    else if (field == QLatin1String("evaluationRoot"))
        state_.saveProfile(profile.copyWith({.evaluationRoot = text}));
}
