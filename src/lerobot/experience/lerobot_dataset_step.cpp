/*
 * Serves the dataset page from the shared experience state: the maps it shows are rebuilt from the
 * current profile and task on every read, and changes of the state are passed on as changed() so
 * that QML reads them again. Edits go the other way, as a modified copy of the profile saved
 * through the state. Verification, preview and upload check that no task is active before they
 * start, and the last two also have the dataset checked against the disk first. The upload is a
 * coroutine, so what it needs after the wait is either copied beforehand or guarded.
 */
#include "lerobot/experience/lerobot_dataset_step.h"

#include "lerobot/commands/lerobot_command_builder.h"
#include "lerobot/experience/lerobot_dataset_step_view.h"
#include "lerobot/experience/lerobot_dataset_verification.h"
#include "lerobot/experience/lerobot_experience_state.h"
#include "lerobot/experience/lerobot_hub_login.h"
#include "lerobot/experience/lerobot_hub_recovery.h"
#include "lerobot/experience/lerobot_hub_repository_rule.h"
#include "lerobot/experience/lerobot_replay_range.h"
#include "lerobot/experience/lerobot_step_formats.h"
#include "lerobot/experience/lerobot_task_presets.h"
#include "lerobot/workflow/lerobot_dataset_directory_inspection.h"
#include "lerobot/workflow/lerobot_dataset_guidance.h"
#include "lerobot/workflow/lerobot_recording_estimate.h"

#include <QPointer>

namespace {

QVariantMap metric(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// The list card, the summary's metrics and the guidance over the verified episodes (N:
// the recorded count, else the planned one of a ready dataset, else none).
void addDatasetSummary(QVariantMap &view, const LeRobotProfile &profile)
{
    const bool configured = profile.hasDatasetConfig();
    const bool ready = profile.datasetReady();
    // A recorded count of 12 with 50 planned gives 12; a ready dataset with no recorded count
    // falls back to the planned 50, and one that is not ready gives 0.
    const qint64 episodes = profile.recordedEpisodes() >= 1 ? profile.recordedEpisodes()
                            : ready                         ? profile.numEpisodes()
                                                            : 0;
    const LeRobotRecordingEstimate estimate = buildLeRobotRecordingEstimate(profile, episodes);
    // Length of the episodes alone, without the pauses for resetting: 12 episodes of 20 seconds
    // make 240 seconds.
    const QString recorded = leRobotFormatDuration(estimate.episodeCount * estimate.episodeSeconds);
    const QString name = leRobotDatasetDisplayName(profile);
    const QString taskName = leRobotTaskDescriptionDisplayName(profile);
    const QString none = QStringLiteral("-");
    view[QStringLiteral("list")] = QVariantMap{
        {QStringLiteral("title"), name},
        {QStringLiteral("subtitle"), taskName},
        {QStringLiteral("detail"), ready ? QStringLiteral("已验证 · ") + QString::number(episodes) + QStringLiteral(" 条 · ")
                                               + recorded + QStringLiteral(" 录制")
                                   : configured ? QStringLiteral("尚未完成采集或验证")
                                                : QStringLiteral("请先选择体验任务")},
        {QStringLiteral("current"), configured}};
    // Figures that depend on finished episodes show "-" until the dataset is ready, while the
    // frame rate needs just a configured dataset. The replay episode is stored counting from zero,
    // so 0 is displayed as 1.
    view[QStringLiteral("summary")] = QVariantMap{
        {QStringLiteral("name"), name},
        {QStringLiteral("taskName"), taskName},
        {QStringLiteral("metrics"),
         QVariantList{metric(QStringLiteral("示范条数"), ready ? QString::number(episodes) : none),
                      metric(QStringLiteral("预计帧数（按录制预算）"),
                             ready ? leRobotFormatWholeNumber(estimate.recordedFrames()) : none),
                      metric(QStringLiteral("预算录制时长"), ready ? recorded : none),
                      metric(QStringLiteral("采样帧率"),
                             configured ? QString::number(profile.datasetFps()) + QStringLiteral(" fps") : none),
                      metric(QStringLiteral("预览示范"), QString::number(profile.replayEpisode() + 1)),
                      metric(QStringLiteral("编码"), profile.streamingEncoding() ? QStringLiteral("连续视频")
                                                                                 : QStringLiteral("逐帧保存"))}}};
    // Leaves the guidance key out of the map altogether instead of adding an empty one, so the
    // view has to cope with its absence.
    if (!ready)
        return;
    const LeRobotDatasetGuidance guidance = buildLeRobotDatasetGuidance(profile);
    QVariantMap block{{QStringLiteral("title"), guidance.title},
                      {QStringLiteral("text"), guidance.message},
                      {QStringLiteral("tone"), guidance.level == LeRobotDatasetGuidanceLevel::flowCheck ? QStringLiteral("warning")
                                               : guidance.level == LeRobotDatasetGuidanceLevel::recommended
                                                   ? QStringLiteral("success")
                                                   : QStringLiteral("neutral")}};
    // The offer to go on recording ends at 50 episodes: 49 still gets the label, 50 does not.
    if (guidance.currentEpisodes <= 49)
        block[QStringLiteral("moreLabel")] =
            QStringLiteral("继续采集到 ") + QString::number(guidance.targetEpisodes) + QStringLiteral(" 条");
    view[QStringLiteral("guidance")] = block;
}

} // namespace

// Keeps a reference to the state without owning it, so the state has to outlive this object. Both
// of its signals are forwarded, because view() mixes profile values with the task's feedback.
LeRobotDatasetStep::LeRobotDatasetStep(LeRobotExperienceState &state, QObject *parent) : QObject(parent), state_(state)
{
    connect(&state_, &LeRobotExperienceState::changed, this, &LeRobotDatasetStep::changed);
    connect(&state_, &LeRobotExperienceState::feedbackChanged, this, &LeRobotDatasetStep::changed);
}

QVariantMap LeRobotDatasetStep::view() const
{
    const LeRobotProfile &profile = state_.profile();
    const bool configured = profile.hasDatasetConfig();
    // Tested ahead of configured below, so a dataset marked ready is reported as verified whatever
    // hasDatasetConfig() says.
    const bool ready = profile.datasetReady();
    QVariantMap status;
    if (ready)
        status = {{QStringLiteral("title"), QStringLiteral("数据集已验证")},
                  {QStringLiteral("text"), QStringLiteral("已验证 · ") + QString::number(profile.recordedEpisodes())
                                               + QStringLiteral(" 条示范，可以开始训练。")},
                  {QStringLiteral("tone"), QStringLiteral("success")}};
    else if (!configured)
        status = {{QStringLiteral("title"), QStringLiteral("未选择体验任务")},
                  {QStringLiteral("text"),
                   QStringLiteral("请先在采集参数中选择任务。完成一组示范后，软件会自动整理训练数据。")},
                  {QStringLiteral("tone"), QStringLiteral("warning")}};
    else
        status = {{QStringLiteral("title"), QStringLiteral("数据集尚未验证")},
                  {QStringLiteral("text"),
                   QStringLiteral("首次体验请先完成至少一条示范采集。如果本机已有数据，可使用“验证已有数据”检查。")},
                  {QStringLiteral("tone"), QStringLiteral("warning")}};
    const bool authenticated = state_.hubAuthenticated();
    // canTrain follows ready directly, while canPreview depends on the chosen episode being valid.
    // The recovery card, the status text and the error flag come from the task and may therefore
    // stem from another command than one started here.
    QVariantMap view{{QStringLiteral("status"), status},
            {QStringLiteral("hubRecovery"), leRobotHubRecoveryMap(state_.task()->failureHint())},
            {QStringLiteral("ready"), ready},
            {QStringLiteral("configured"), configured},
            {QStringLiteral("busy"), state_.task()->active()},
            {QStringLiteral("source"), profile.pushToHub()
                                           ? QStringLiteral("采集完成后会同步到你登录的云端项目，同时保留本地副本。")
                                           : QStringLiteral("数据仅保存在本机，不会上传到云端。")},
            {QStringLiteral("pushToHub"), profile.pushToHub()},
            {QStringLiteral("hubAuthenticated"), authenticated},
            {QStringLiteral("syncLabel"), authenticated ? QStringLiteral("同步到 Hub") : QStringLiteral("登录后同步")},
            {QStringLiteral("canTrain"), ready},
            {QStringLiteral("canPreview"), profile.hasValidReplayEpisode()},
            {QStringLiteral("previewLabel"), QStringLiteral("预览示范 ") + QString::number(profile.replayEpisode() + 1)},
            {QStringLiteral("statusText"), state_.task()->statusMessage()},
            {QStringLiteral("error"), state_.task()->statusIsError()},
            {QStringLiteral("replayIssue"), leRobotReplayRangeIssue(profile).value_or(QString())}};
    // Writes list, summary and, for a ready dataset, guidance into this same map, so those keys
    // must not be used above.
    addDatasetSummary(view, profile);
    return view;
}

QVariantMap LeRobotDatasetStep::settings() const
{
    return leRobotDatasetStepView(state_.profile(), state_.hubAuthenticated());
}

// Saves the text as it was typed, without trimming or checking it; syncToHub() tests the
// repository id later. A field name that matches neither branch is ignored.
void LeRobotDatasetStep::setText(const QString &field, const QString &text)
{
    const LeRobotProfile &profile = state_.profile();
    if (field == QLatin1String("datasetRepoId"))
        state_.saveProfile(profile.copyWith({.datasetRepoId = text}));
    else if (field == QLatin1String("taskDescription"))
        state_.saveProfile(profile.copyWith({.taskDescription = text}));
}

// A change of datasetPrivate that arrives while pushToHub() is false is dropped without a save, so
// the stored choice stays as it was.
void LeRobotDatasetStep::setFlag(const QString &field, bool on)
{
    const LeRobotProfile &profile = state_.profile();
    if (field == QLatin1String("pushToHub"))
        state_.saveProfile(profile.copyWith({.pushToHub = on}));
    else if (field == QLatin1String("datasetPrivate") && profile.pushToHub())
        state_.saveProfile(profile.copyWith({.datasetPrivate = on}));
}

void LeRobotDatasetStep::login(const QString &token)
{
    // The returned QCoro task is not awaited: it starts at once and carries on by itself, and its
    // outcome reaches the page through the state's signals.
    if (!state_.task()->active())
        loginLeRobotHub(state_, token);
}

void LeRobotDatasetStep::repairReplaySelection()
{
    // Without a range issue nothing is saved, so calling this on a valid selection has no effect.
    if (!state_.task()->active() && leRobotReplayRangeIssue(state_.profile()))
        repairLeRobotReplaySelection(state_);
}

void LeRobotDatasetStep::showRuntimeInformation()
{
    const LeRobotExperienceServices &services = state_.services();
    // Both paths are dereferenced below to build the command, so the call ends here while either
    // is unset.
    if (state_.task()->active() || !services.runtimePaths || !services.workspacePaths)
        return;
    state_.task()->run(LeRobotCommandBuilder(*services.runtimePaths, *services.workspacePaths).runtimeInfo());
}

void LeRobotDatasetStep::verify()
{
    // false marks a check asked for by the user: it leaves resumeRecording as it is and picks the
    // wording for existing data.
    if (!state_.task()->active())
        verifyLeRobotDataset(state_, false);
}

QVariantMap LeRobotDatasetStep::previewInputs()
{
    const LeRobotExperienceServices &services = state_.services();
    if (state_.task()->active() || !services.runtimePaths || !services.workspacePaths)
        return {};
    // On failure the reason has already been set as the task's status, so the empty map is enough
    // for the caller.
    if (!ensureLeRobotDatasetAvailable(state_, QStringLiteral("数据预览")))
        return {};
    // The gate itself may be null; that case and a gate without a preview interpreter end in the
    // same message below.
    const std::optional<QString> interpreter =
        state_.runtimeGate() ? state_.runtimeGate()->previewPython() : std::nullopt;
    if (!interpreter) {
        state_.task()->setStatus(
            QStringLiteral("相机预览尚未就绪。OrvexDeck 会自动检查 SO-ARM101 支持文件，请稍后重试。"), true);
        return {};
    }
    // Fetched after ensureLeRobotDatasetAvailable(), which may have saved a corrected episode
    // count and moved the replay episode into range.
    const LeRobotProfile &profile = state_.profile();
    // episode is passed on counting from zero, unlike the preview label in view(), which adds 1.
    return {{QStringLiteral("interpreter"), *interpreter},
            {QStringLiteral("repoId"), profile.datasetRepoId()},
            {QStringLiteral("datasetFolder"), LeRobotCommandBuilder(*services.runtimePaths, *services.workspacePaths)
                                                  .resolveDatasetStorageDirectory(profile)},
            {QStringLiteral("episode"), profile.replayEpisode()},
            {QStringLiteral("taskName"), leRobotTaskDescriptionDisplayName(profile)}};
}

// Runs its checks from the cheapest to the ones that read the disk, then uploads and reports the
// outcome. Apart from a busy task, unset paths or a missing login, each refusal leaves an error
// status that tells the user what to do.
QCoro::Task<> LeRobotDatasetStep::syncToHub()
{
    LeRobotTaskExecution *task = state_.task();
    const LeRobotExperienceServices &services = state_.services();
    if (task->active() || !services.runtimePaths || !services.workspacePaths)
        co_return;
    // A copy, not a reference: the success message after the wait then names the repository this
    // upload was started for, even if the id is edited meanwhile.
    const LeRobotProfile profile = state_.profile();
    if (!profile.pushToHub()) {
        task->setStatus(QStringLiteral("请先在采集参数中开启 Hub 同步并填写 owner/name 格式的数据集地址。"), true);
        co_return;
    }
    if (!isLeRobotRemoteHubRepositoryId(profile.datasetRepoId())) {
        task->setStatus(QStringLiteral("Hub 数据集地址需要使用 owner/name 格式，请检查采集参数后重试。"), true);
        co_return;
    }
    if (!ensureLeRobotDatasetAvailable(state_, QStringLiteral("Hub 同步")))
        co_return;
    const LeRobotCommandBuilder commands(*services.runtimePaths, *services.workspacePaths);
    // Needed although the call above has passed, because that one skips the folder for a dataset
    // that is not expected locally, such as a plain owner/name id with no root set. An upload has
    // to have a complete folder with at least one episode, and its count is used in the messages
    // below.
    const LeRobotDatasetDirectoryInspection found =
        inspectLeRobotDatasetDirectory(commands.resolveDatasetStorageDirectory(state_.profile()));
    if (found.status != LeRobotDatasetDirectoryStatus::ready || found.totalEpisodes < 1) {
        task->setStatus(QStringLiteral("没有找到可同步的本地示范。请先验证已有数据，或返回采集完成至少一条示范。"), true);
        co_return;
    }
    // Without a login the page asks for one first.
    if (!state_.hubAuthenticated())
        co_return;
    // The page may be destroyed while the upload runs, and this pointer then becomes null.
    QPointer<LeRobotDatasetStep> self(this);
    auto running = task->run(commands.uploadDataset(state_.profile()));
    const std::optional<LeRobotCommandResult> result = co_await running;
    // The order matters: state_ is a member of this object, so it may be touched only once self is
    // known to be alive. A missing result ends the call without a message of its own.
    if (!self || state_.disposed() || !result)
        co_return;
    const QString episodes = QString::number(found.totalEpisodes);
    if (result->exitCode == 0) {
        task->setStatus(QStringLiteral("已将 ") + episodes + QStringLiteral(" 条示范同步到 ")
                            + profile.datasetRepoId().trimmed() + QStringLiteral("。本地副本仍会保留。"),
                        false);
        co_return;
    }
    // These two kinds can be repaired without recording again, so the note that the local episodes
    // are intact is added to the hint; other failures keep the hint they have.
    const std::optional<LeRobotFailureHint> &hint = task->failureHint();
    if (hint && (hint->kind == LeRobotFailureKind::repositoryAccess || hint->kind == LeRobotFailureKind::networkUnavailable))
        task->appendFailureRecoveryDetail(QStringLiteral("本机的 ") + episodes
                                          + QStringLiteral(" 条示范保持完整，可以修复登录或网络后再次点击同步，无需重新录制。"));
}

// The token is taken by value so that it lives in the coroutine itself and can be moved into the
// login, whatever happens to the caller's string.
QCoro::Task<> LeRobotDatasetStep::loginThenSync(QString token)
{
    QPointer<LeRobotDatasetStep> self(this);
    auto login = loginLeRobotHub(state_, std::move(token));
    // A failed login ends here without an upload. The check of self follows the wait because the
    // page can go away during it.
    if (!co_await login || !self)
        co_return;
    // syncToHub() repeats all of its own checks, so a dataset or task that changed during the
    // login is noticed before anything is uploaded.
    auto syncing = syncToHub();
    co_await syncing;
}
