/*
 * Holds the state behind the LeRobot screen: the profile, the listed serial ports, the section and
 * step on show, and the notices around them. start() completes the services, then sets the runtime
 * check, the port listing and the profile load going side by side, and content() answers "loading"
 * until they have reported. Edits to the profile pass through saveProfile(), which applies the
 * save rules, changes memory and then writes to the store. Opening a section or step sets
 * section_, activeStep_ and the return target together and stores the step, so that a later load
 * can resume there.
 */
#include "lerobot/experience/lerobot_experience_state.h"

#include "lerobot/commands/lerobot_command_builder.h"
#include "lerobot/experience/lerobot_configuration_overview.h"
#include "lerobot/experience/lerobot_profile_save_rules.h"
#include "lerobot/experience/lerobot_ports_step_view.h"
#include "lerobot/ports/lerobot_find_port_output.h"
#include "lerobot/ports/lerobot_port_binding.h"
#include "lerobot/ports/lerobot_serial_port_filter.h"
#include "lerobot/workflow/lerobot_dataset_directory_inspection.h"
#include "ui/feedback/orvex_toasts.h"

namespace {

const QString kLoadFailedMessage =
    QStringLiteral("OrvexDeck 无法读取本机 SO-ARM101 流程配置。数据集、模型和校准文件没有被修改。");
const QString kRebuildFailedMessage =
    QStringLiteral("仍然无法建立本机配置。请检查磁盘可用空间和 OrvexDeck 的文件访问权限后重试。");
const QString kRebuiltMessage = QStringLiteral("已重新建立流程配置。现有数据集、模型和校准文件保持不变。");
const QString kSaveFailedMessage = QStringLiteral("本机配置保存失败，请检查磁盘空间和文件权限后重试。");

} // namespace

// Services and gate_ do not exist yet; start() creates them, which is why dispose(), saveProfile()
// and others test gate_ first.
LeRobotExperienceState::LeRobotExperienceState(QObject *parent)
    : QObject(parent),
      // Permission guidance follows the host the application runs on.
      task_(new LeRobotTaskExecution(*this, currentLeRobotHostPlatform(), this)),
      cameraStep_(new LeRobotCameraStepState(*this, this)),
      safety_(new LeRobotSafetyConfirmation(this)),
      armSteps_(createLeRobotArmSteps(*this)),
      recordStep_(new LeRobotRecordStep(*this, this)),
      datasetStep_(new LeRobotDatasetStep(*this, this)),
      trainStep_(new LeRobotTrainStep(*this, this)),
      evaluateStep_(new LeRobotEvaluateStep(*this, this))
{
    connect(task_, &LeRobotTaskExecution::activeChanged, this, &LeRobotExperienceState::changed);
    connect(task_, &LeRobotTaskExecution::feedbackChanged, this, &LeRobotExperienceState::feedbackChanged);
    connect(task_, &LeRobotTaskExecution::toastRequested, this,
            [](const QString &message, int tone) { showOrvexToast(message, tone); });
}

LeRobotExperienceState::~LeRobotExperienceState()
{
    // Children parented to this object are deleted later, by the QObject destructor, so task_ and
    // gate_ can still be called here.
    dispose();
}

void LeRobotExperienceState::componentComplete()
{
    start();
}

void LeRobotExperienceState::setSetup(LeRobotExperienceSetup *setup)
{
    // start() reads the setup once, so a setup handed over later would have no effect and is
    // ignored.
    if (started_ || setup_ == setup)
        return;
    setup_ = setup;
    Q_EMIT startedChanged();
}

void LeRobotExperienceState::start()
{
    if (started_)
        return;
    // Set before anything else, so that a second call, even one made from a signal handler below,
    // returns at once.
    started_ = true;
    services_ = completeLeRobotExperienceServices(setup_ ? setup_->services() : LeRobotExperienceServices{});
    gate_ = new LeRobotRuntimeGate({services_.runtime, services_.capabilities, services_.downloader,
                                    *services_.runtimePaths},
                                   this);
    connect(gate_, &LeRobotRuntimeGate::changed, this, &LeRobotExperienceState::changed);
    connect(gate_, &LeRobotRuntimeGate::statusAnnounced, this,
            [this](const QString &text) { setStatus(text, false); });
    // By now services_ and gate_ exist, so whatever re-reads the state on this signal can use
    // both.
    Q_EMIT startedChanged();
    // The three start-up operations run side by side; whichever of profile and ports
    // arrives second decides where the user resumes.
    gate_->start();
    // QCoro tasks run at once up to their first real wait and carry on after the returned task is
    // dropped, so neither call blocks the other.
    loadPorts();
    loadProfile();
}

void LeRobotExperienceState::dispose()
{
    if (disposed_)
        return;
    // Set before task_ and gate_ are disposed: a coroutine resumed by that disposal sees the flag
    // and leaves the state alone.
    disposed_ = true;
    task_->dispose();
    if (gate_)
        gate_->dispose();
}

QString LeRobotExperienceState::content() const
{
    // The order of the tests is the priority: a load error hides everything else, and missing
    // answers come before the runtime download, which needs a finished check to be judged.
    if (loadError_)
        return QStringLiteral("recovery");
    if (profileLoading_ || !runtimeChecked() || !portsListed_)
        return QStringLiteral("loading");
    if (gate_->needsDownload())
        return QStringLiteral("runtime");
    // Step -1, as resetProfile() sets it, falls outside the range and shows the dashboard.
    if (section_ == LeRobotWorkspaceSection::config)
        return activeStep_ >= 0 && activeStep_ <= 9 ? QStringLiteral("detail") : QStringLiteral("dashboard");
    return QStringLiteral("section");
}

QString LeRobotExperienceState::contentKey() const
{
    const QString kind = content();
    if (kind == QLatin1String("recovery"))
        return QStringLiteral("profile-load-recovery");
    if (kind == QLatin1String("loading"))
        return QStringLiteral("loading");
    if (kind == QLatin1String("runtime"))
        return QStringLiteral("runtime-download");
    // The step is not part of the key: going from step 1 to step 2 of the configuration keeps it,
    // while moving between dashboard and detail changes it.
    return section() + (kind == QLatin1String("detail") ? QStringLiteral("/configuration-detail")
                                                        : QStringLiteral("/section-overview"));
}

QVariantList LeRobotExperienceState::sections() const
{
    QVariantList entries;
    for (LeRobotWorkspaceSection section : leRobotWorkspaceSections()) {
        const LeRobotSectionInfo &info = leRobotSectionInfo(section);
        entries.append(QVariantMap{{QStringLiteral("name"), info.name},
                                   {QStringLiteral("label"), info.label},
                                   {QStringLiteral("icon"), info.glyph},
                                   {QStringLiteral("key"), info.key}});
    }
    return entries;
}

QString LeRobotExperienceState::activeStepId() const
{
    return activeStep_ >= 0 && activeStep_ < leRobotSteps().size() ? leRobotSteps()[activeStep_].id : QString();
}

QString LeRobotExperienceState::activeStepTitle() const
{
    return activeStep_ >= 0 && activeStep_ < leRobotSteps().size() ? leRobotSteps()[activeStep_].title : QString();
}

QVariantMap LeRobotExperienceState::overview() const
{
    return leRobotConfigurationOverviewMap(
        leRobotConfigurationOverview(profile_, selectedPortsAvailable(), selectedPortIdentityIssue()));
}

QString LeRobotExperienceState::backLabel() const
{
    // Names the place showConfigOverview() will go to, as both read returnSection_; the two must
    // change together.
    if (!returnSection_)
        return QStringLiteral("返回配置总览");
    switch (*returnSection_) {
    case LeRobotWorkspaceSection::record:
        return QStringLiteral("返回采集");
    case LeRobotWorkspaceSection::dataset:
        return QStringLiteral("返回数据集");
    case LeRobotWorkspaceSection::train:
        return QStringLiteral("返回训练");
    case LeRobotWorkspaceSection::run:
        return QStringLiteral("返回运行");
    default:
        return QStringLiteral("返回配置总览");
    }
}

QString LeRobotExperienceState::continueLabel() const
{
    // An empty label means there is nothing to continue to. The same test bounds activeStep_, so
    // with the last task handled below, activeStep_ + 1 is a valid index.
    if (!canContinueFromActiveConfigurationStep())
        return QString();
    if (activeStep_ == kLeRobotConfigurationTaskCount - 1)
        return QStringLiteral("进入采集");
    return QStringLiteral("下一步：") + leRobotSteps()[activeStep_ + 1].title;
}

// Three answers: empty while no listing has arrived, false when the listing failed or an arm is
// unbound, true when both arms are bound. The resume decision receives the empty case as such, so
// "not known yet" stays distinct from "not connected".
std::optional<bool> LeRobotExperienceState::portsAvailableFor(const LeRobotProfile &profile) const
{
    if (!portsListed_)
        return std::nullopt;
    if (portListingFailed_)
        return false;
    return leRobotPortBound(resolveLeRobotPortBinding(profile, ports_, false))
        && leRobotPortBound(resolveLeRobotPortBinding(profile, ports_, true));
}

bool LeRobotExperienceState::selectedPortsAvailable() const
{
    // Not known yet counts as unavailable here, so steps that depend on the ports are not taken as
    // done before the listing.
    return portsAvailableFor(profile_).value_or(false);
}

bool LeRobotExperienceState::selectedPortIdentityIssue() const
{
    if (!portsListed_)
        return false;
    return leRobotPortIdentityInDoubt(resolveLeRobotPortBinding(profile_, ports_, false))
        || leRobotPortIdentityInDoubt(resolveLeRobotPortBinding(profile_, ports_, true));
}

bool LeRobotExperienceState::configurationReady() const
{
    return completedLeRobotConfigurationSteps(profile_, selectedPortsAvailable()).size()
        == kLeRobotConfigurationTaskCount;
}

bool LeRobotExperienceState::canContinueFromActiveConfigurationStep() const
{
    // Also guards callers that index by activeStep_: -1 (dashboard) and steps beyond the
    // configuration tasks give false.
    if (activeStep_ < 0 || activeStep_ >= kLeRobotConfigurationTaskCount)
        return false;
    const QSet<int> done = completedLeRobotConfigurationSteps(profile_, selectedPortsAvailable());
    // Each step up to and including the active one must be done. At step 2 with 0 and 2 done but 1
    // open, the answer is false.
    for (int i = 0; i <= activeStep_; ++i) {
        if (!done.contains(i))
            return false;
    }
    return true;
}

int LeRobotExperienceState::inspectEvaluationRunCount(const LeRobotProfile &profile) const
{
    // Dereferences both path fields, so start() must have run. The training device is passed only
    // once the gate exists.
    const LeRobotCommandBuilder commands(*services_.runtimePaths, *services_.workspacePaths,
                                         gate_ ? std::optional<QString>(gate_->trainingDevice()) : std::nullopt);
    const LeRobotDatasetDirectoryInspection runs =
        inspectLeRobotDatasetDirectory(commands.resolveEvaluationDatasetStorageDirectory(profile), false);
    // Counts from the folder on disk, not from memory; a folder in any state but ready counts as 0
    // runs.
    return runs.status == LeRobotDatasetDirectoryStatus::ready ? int(runs.totalEpisodes) : 0;
}

void LeRobotExperienceState::setEvaluationRunCount(int count)
{
    if (count == evaluationRunCount_)
        return;
    evaluationRunCount_ = count;
    Q_EMIT changed();
}

void LeRobotExperienceState::clearTeleoperationChecks()
{
    teleopChecks_.clear();
    Q_EMIT feedbackChanged();
}

void LeRobotExperienceState::setTeleoperationCheck(LeRobotTeleoperationCheck check, bool ticked)
{
    // Checks count only while the teleoperation command runs and is not being stopped; a tick that
    // arrives later is dropped.
    if (task_->runningCommandId() != QLatin1String("teleoperate.start") || task_->teleoperationVerificationStopping())
        return;
    if (ticked)
        teleopChecks_.insert(check);
    else
        teleopChecks_.erase(check);
    const int count = int(teleopChecks_.size());
    setStatus(count == leRobotTeleoperationCheckCount
                  ? QStringLiteral("全部联动检查已完成，可以结束遥操作验证。")
                  : QStringLiteral("已完成 %1/%2 项联动检查。").arg(count).arg(leRobotTeleoperationCheckCount),
              false, false);
}

// ---- profile loading and the resume decision

QCoro::Task<> LeRobotExperienceState::loadProfile()
{
    // The coroutine can outlive this object. The QPointer turns null when that happens, and the
    // local copy of the store pointer keeps the store alive during the load.
    QPointer<LeRobotExperienceState> self(this);
    auto store = services_.profileStore;
    std::optional<LeRobotProfileLoad> loaded;
    try {
        auto loading = store->load();
        loaded = co_await loading;
    } catch (...) {
        // An exception becomes an empty result, which leads to the recovery page below instead of
        // leaving the screen loading.
        loaded.reset();
    }
    if (!self || disposed_)
        co_return;
    if (!loaded) {
        profileLoading_ = false;
        loadError_ = kLoadFailedMessage;
        Q_EMIT changed();
        co_return;
    }
    // Must come before the notice below, which reports on a profile already in place.
    applyLoadedProfile(loaded->profile);
    if (!loaded->setAsidePaths.isEmpty()) {
        // Said once: the store renamed the file, so the next load no longer finds it.
        setStatus(QStringLiteral("上次保存的流程配置无法读取，已原样保留为 %1，并改用可读取的配置继续。")
                      .arg(loaded->setAsidePaths.join(QStringLiteral("、"))),
                  false);
    }
}

// Puts a loaded or rebuilt profile in place. Everything derived from it (recovery, run count,
// resume step) is worked out before profile_ changes and before changed is emitted, so listeners
// see one consistent state.
void LeRobotExperienceState::applyLoadedProfile(LeRobotProfile profile)
{
    bool reconciled = false;
    // A failed listing leaves ports_ empty, and reconciling against that would judge the saved
    // bindings by missing data.
    if (portsListed_ && !portListingFailed_) {
        LeRobotPortReconciliation reconciliation = reconcileLeRobotPortBindings(profile, ports_);
        profile = reconciliation.profile;
        reconciled = reconciliation.changed;
    }
    trainingRecovery_ = inspectLeRobotTrainingRecovery(profile, *services_.workspacePaths);
    evaluationRunCount_ = inspectEvaluationRunCount(profile);
    const int savedStep = leRobotStepIndexOf(profile.lastStepId());
    const LeRobotResumeDecision decision = leRobotProfileResumeDecision(profile, savedStep, portsAvailableFor(profile));
    profile_ = profile;
    applyDecision(decision);
    // Keeps the saved step, not the decided one, until the ports are known. If step 5 was saved
    // and the decision without ports lands elsewhere, applyPortListing() still decides again from
    // 5.
    pendingResumeStep_ = portsListed_ ? std::nullopt : std::optional<int>(savedStep);
    profileLoading_ = false;
    loadError_.reset();
    rebuilding_ = false;
    Q_EMIT changed();
    // Written back only when reconciliation altered a binding; a plain load does not write to the
    // store.
    if (reconciled)
        persistProfile(profile_);
}

// Moves to the decided step with its message. The return target is dropped, since a resumed
// session did not come from another section.
void LeRobotExperienceState::applyDecision(const LeRobotResumeDecision &decision)
{
    section_ = leRobotSectionOfStep(decision.stepIndex);
    activeStep_ = decision.stepIndex;
    guidanceNotice_ = decision.message;
    returnSection_.reset();
}

// An empty optional means the listing failed; an empty list means it worked but no port passed the
// arm filter. Callers show different guidance for the two, so they must not be merged.
QCoro::Task<std::optional<QList<SerialPortInfo>>> LeRobotExperienceState::listArmPorts()
{
    auto serial = services_.serial;
    std::optional<QList<SerialPortInfo>> listed;
    try {
        auto listing = serial->listPorts();
        listed = filterLeRobotSerialPorts(co_await listing);
    } catch (...) {
        listed.reset();
    }
    co_return listed;
}

QCoro::Task<std::optional<QList<SerialPortInfo>>> LeRobotExperienceState::loadPorts()
{
    QPointer<LeRobotExperienceState> self(this);
    auto listing = listArmPorts();
    const std::optional<QList<SerialPortInfo>> ports = co_await listing;
    if (!self || disposed_)
        co_return std::nullopt;
    // A failure is passed on as an empty list plus the flag, while the caller still gets the
    // optional and can tell the cases apart.
    applyPortListing(ports.value_or(QList<SerialPortInfo>()), !ports);
    co_return ports;
}

void LeRobotExperienceState::applyPortListing(const QList<SerialPortInfo> &ports, bool failed)
{
    ports_ = ports;
    // Set even on failure: content() waits for this flag, and without it a failed listing would
    // keep the screen on "loading".
    portsListed_ = true;
    portListingFailed_ = failed;
    bool reconciled = false;
    // If the profile is not in place yet, only the listing is stored; applyLoadedProfile() does
    // the reconciling once the profile arrives.
    if (!profileLoading_ && !loadError_) {
        if (!failed) {
            const LeRobotPortReconciliation reconciliation = reconcileLeRobotPortBindings(profile_, ports_);
            reconciled = reconciliation.changed;
            profile_ = reconciliation.profile;
        }
        // Happens at most once per load. Navigation clears the pending step, so a late listing
        // does not pull back a user who has already moved, and a later refresh does not change the
        // page.
        if (pendingResumeStep_) {
            applyDecision(leRobotProfileResumeDecision(profile_, *pendingResumeStep_, portsAvailableFor(profile_)));
            pendingResumeStep_.reset();
        }
    }
    Q_EMIT changed();
    if (reconciled)
        persistProfile(profile_);
}

// ---- saving

void LeRobotExperienceState::saveProfile(const LeRobotProfile &next, bool persist)
{
    // The rules see the old profile, the new one and the running command. On refusal only the
    // status changes: profile_ and the store stay as they were.
    const LeRobotProfileSaveOutcome outcome = applyLeRobotProfileSaveRules(profile_, next, task_->runningCommandId());
    if (outcome.refusal) {
        setStatus(*outcome.refusal, false);
        return;
    }
    // Derived state is refreshed from the accepted profile, which the rules may have adjusted, not
    // from next.
    trainingRecovery_ = inspectLeRobotTrainingRecovery(outcome.profile, *services_.workspacePaths);
    // Counting runs inspects a dataset folder, so it is done only when the destination has
    // changed.
    if (outcome.evaluationDestinationChanged)
        evaluationRunCount_ = inspectEvaluationRunCount(outcome.profile);
    profile_ = outcome.profile;
    if (outcome.clearsTeleoperationChecks)
        teleopChecks_.clear();
    Q_EMIT changed();
    // With persist false the edit lives in memory only, until a later save writes the whole
    // profile.
    if (persist)
        persistProfile(profile_);
    // Comes last, so the offer is made with the new policy already in place.
    if (outcome.switchesToSmolVla && gate_ && !gate_->smolVlaAvailable())
        gate_->offerRuntimeRepair();
}

void LeRobotExperienceState::refreshTrainingRecovery()
{
    // Empty until start() has completed the services; there is nothing to inspect before that.
    if (!services_.workspacePaths)
        return;
    const LeRobotTrainingRecovery recovery = inspectLeRobotTrainingRecovery(profile_, *services_.workspacePaths);
    if (recovery == trainingRecovery_)
        return;
    trainingRecovery_ = recovery;
    Q_EMIT changed();
}

// The profile is taken by value because the coroutine may suspend, and a reference to the caller's
// object or to profile_ could by then be dead or changed.
QCoro::Task<bool> LeRobotExperienceState::tryPersistProfile(LeRobotProfile profile)
{
    QPointer<LeRobotExperienceState> self(this);
    auto store = services_.profileStore;
    bool saved = true;
    try {
        auto saving = store->save(std::move(profile));
        co_await saving;
    } catch (...) {
        saved = false;
    }
    // The caller gets the result in any case, but the message needs a living, undisposed state.
    if (!saved && self && !disposed_)
        setStatus(kSaveFailedMessage, true);
    co_return saved;
}

QCoro::Task<> LeRobotExperienceState::persistProfile(LeRobotProfile profile)
{
    // For callers that do not wait on the result: a failure is still announced by
    // tryPersistProfile(), and only its return value is dropped.
    auto saving = tryPersistProfile(std::move(profile));
    co_await saving;
}

void LeRobotExperienceState::saveLastStep(const QString &stepId)
{
    // Passes through the save rules like other edits; when accepted it emits changed again, after
    // the navigation that called it has already done so.
    LeRobotProfileChanges changes;
    changes.lastStepId = stepId;
    saveProfile(profile_.copyWith(changes));
}

// ---- recovery and reset

void LeRobotExperienceState::retryProfileLoad()
{
    // Keeps a load and a rebuild from overlapping, as both end by replacing profile_.
    if (profileLoading_ || rebuilding_)
        return;
    profileLoading_ = true;
    // With the error gone and profileLoading_ set, content() moves from "recovery" to "loading".
    loadError_.reset();
    Q_EMIT changed();
    loadProfile();
}

void LeRobotExperienceState::rebuildProfileAfterLoadFailure()
{
    if (profileLoading_ || rebuilding_)
        return;
    rebuilding_ = true;
    loadError_.reset();
    Q_EMIT changed();
    rebuildProfile();
}

QCoro::Task<> LeRobotExperienceState::rebuildProfile()
{
    QPointer<LeRobotExperienceState> self(this);
    auto store = services_.profileStore;
    bool saved = true;
    try {
        // The empty profile is stored before it is used: if the disk refuses it, the recovery page
        // returns and profile_ is untouched.
        auto saving = store->save(LeRobotProfile());
        co_await saving;
    } catch (...) {
        saved = false;
    }
    if (!self || disposed_)
        co_return;
    if (!saved) {
        rebuilding_ = false;
        loadError_ = kRebuildFailedMessage;
        Q_EMIT changed();
        co_return;
    }
    applyLoadedProfile(LeRobotProfile());
    // Must follow applyLoadedProfile(), whose resume decision overwrites guidanceNotice_.
    guidanceNotice_ = kRebuiltMessage;
    setStatus(kRebuiltMessage, false);
}

void LeRobotExperienceState::resetProfile()
{
    if (taskActive())
        return;
    saveProfile(LeRobotProfile());
    section_ = LeRobotWorkspaceSection::config;
    // -1 selects the dashboard instead of a step.
    activeStep_ = -1;
    returnSection_.reset();
    clearTaskFeedbackForNavigation();
    Q_EMIT changed();
}

// ---- navigation

void LeRobotExperienceState::clearTaskFeedbackForNavigation()
{
    task_->clearFeedback();
}

// Differs from selectConfigStep(): it neither clears the task feedback, so the failure that led
// here stays readable, nor tests for an active task.
void LeRobotExperienceState::navigateToRecoveryStep(int stepIndex)
{
    if (disposed_ || stepIndex < 0 || stepIndex >= leRobotSteps().size())
        return;
    section_ = LeRobotWorkspaceSection::config;
    activeStep_ = stepIndex;
    guidanceNotice_.reset();
    pendingResumeStep_.reset();
    returnSection_.reset();
    Q_EMIT changed();
    saveLastStep(leRobotSteps()[stepIndex].id);
}

void LeRobotExperienceState::selectSection(int index)
{
    if (index >= 0 && index < leRobotWorkspaceSections().size())
        selectWorkspaceSection(leRobotWorkspaceSections()[index]);
}

void LeRobotExperienceState::selectWorkspaceSection(LeRobotWorkspaceSection section)
{
    // While a task runs, choosing the current section again is allowed, but leaving it is not.
    if (taskActive() && section != section_)
        return;
    const LeRobotSectionInfo &info = leRobotSectionInfo(section);
    // Entering the run section counts the stored runs afresh, since the folder may have changed on
    // disk; other sections keep the known number.
    const int runs = section == LeRobotWorkspaceSection::run ? inspectEvaluationRunCount(profile_) : evaluationRunCount_;
    section_ = section;
    activeStep_ = info.stepIndex;
    guidanceNotice_.reset();
    pendingResumeStep_.reset();
    returnSection_.reset();
    evaluationRunCount_ = runs;
    clearTaskFeedbackForNavigation();
    Q_EMIT changed();
    saveLastStep(info.lastStepId);
    // Entering training starts a probe only if capabilities are known but not yet probed and the
    // runtime report is ready. It runs in the background, so the page does not wait for it.
    if (section == LeRobotWorkspaceSection::train && gate_ && gate_->trainingCapabilities()
        && !gate_->trainingCapabilities()->probed && gate_->report() && gate_->report()->ready())
        gate_->inspectTrainingCapabilitiesInBackground(*gate_->report());
}

// Opens a step on behalf of another section and remembers that section, so that going back returns
// there instead of to the dashboard. With recovery set, the feedback of the failed task stays
// visible beside the fields to correct.
void LeRobotExperienceState::openWorkflowParameters(int stepIndex, LeRobotWorkspaceSection returnSection, bool recovery)
{
    if (taskActive() || stepIndex < 0 || stepIndex >= leRobotSteps().size())
        return;
    section_ = LeRobotWorkspaceSection::config;
    activeStep_ = stepIndex;
    guidanceNotice_.reset();
    pendingResumeStep_.reset();
    returnSection_ = returnSection;
    if (!recovery)
        clearTaskFeedbackForNavigation();
    Q_EMIT changed();
    saveLastStep(leRobotSteps()[stepIndex].id);
}

void LeRobotExperienceState::openParameters(int stepIndex, int returnSectionIndex)
{
    // An index outside the sections is ignored, not clamped; a wrong one would otherwise lead back
    // to an unrelated page.
    if (returnSectionIndex >= 0 && returnSectionIndex < leRobotWorkspaceSections().size())
        openWorkflowParameters(stepIndex, leRobotWorkspaceSections()[returnSectionIndex], false);
}

void LeRobotExperienceState::openParametersForRecovery(int stepIndex, int returnSectionIndex)
{
    if (returnSectionIndex >= 0 && returnSectionIndex < leRobotWorkspaceSections().size())
        openWorkflowParameters(stepIndex, leRobotWorkspaceSections()[returnSectionIndex], true);
}

void LeRobotExperienceState::openParametersForRecoveryKeepingReturn(int stepIndex, int fallbackSectionIndex)
{
    // A second recovery keeps the first origin: if the user came from training and the fallback is
    // recording, going back still leads to training.
    if (returnSection_) {
        openWorkflowParameters(stepIndex, *returnSection_, true);
        return;
    }
    openParametersForRecovery(stepIndex, fallbackSectionIndex);
}

void LeRobotExperienceState::selectConfigurationTask(int index)
{
    if (index < 0 || index >= kLeRobotConfigurationTaskCount)
        return;
    const int next =
        nextIncompleteLeRobotConfigurationIndex(completedLeRobotConfigurationSteps(profile_, selectedPortsAvailable()));
    // Tasks are opened in order. If next is 1, asking for 2 opens 1 with a notice that explains
    // the detour, while asking for 0 opens 0, so finished steps stay editable.
    if (next < index)
        selectConfigStep(next, leRobotBlockedTaskNotice(index, next));
    else
        selectConfigStep(index);
}

void LeRobotExperienceState::selectConfigStep(int index, const QString &guidanceNotice)
{
    if (index < 0 || index >= leRobotSteps().size())
        return;
    // During a task only the step already on show can be chosen again.
    if (taskActive() && index != activeStep_)
        return;
    section_ = LeRobotWorkspaceSection::config;
    activeStep_ = index;
    pendingResumeStep_.reset();
    // An empty text is stored as no notice, so the page need not tell an empty notice from a
    // missing one.
    guidanceNotice_ = guidanceNotice.isEmpty() ? std::nullopt : std::optional<QString>(guidanceNotice);
    returnSection_.reset();
    clearTaskFeedbackForNavigation();
    Q_EMIT changed();
    saveLastStep(leRobotSteps()[index].id);
}

void LeRobotExperienceState::openNextIncompleteConfiguration()
{
    selectConfigStep(
        nextIncompleteLeRobotConfigurationIndex(completedLeRobotConfigurationSteps(profile_, selectedPortsAvailable())));
}

void LeRobotExperienceState::showConfigOverview()
{
    if (taskActive())
        return;
    // Copied before the reset below. No step is stored on this route, so the next start resumes
    // from the step last opened, not from the overview.
    const LeRobotWorkspaceSection target = returnSection_.value_or(LeRobotWorkspaceSection::config);
    section_ = target;
    activeStep_ = leRobotSectionInfo(target).stepIndex;
    guidanceNotice_.reset();
    pendingResumeStep_.reset();
    returnSection_.reset();
    clearTaskFeedbackForNavigation();
    Q_EMIT changed();
}

void LeRobotExperienceState::continueFromConfigurationStep()
{
    if (taskActive() || activeStep_ < 0 || activeStep_ >= kLeRobotConfigurationTaskCount)
        return;
    // The last configuration task leads on to recording; the others lead to the step after them.
    if (activeStep_ == kLeRobotConfigurationTaskCount - 1)
        selectWorkspaceSection(LeRobotWorkspaceSection::record);
    else
        selectConfigStep(activeStep_ + 1);
}

void LeRobotExperienceState::dashboardPrimaryAction()
{
    if (configurationReady())
        selectWorkspaceSection(LeRobotWorkspaceSection::record);
    else
        openNextIncompleteConfiguration();
}

void LeRobotExperienceState::confirmDevicePairing()
{
    LeRobotProfileChanges changes;
    changes.devicePairingConfirmed = true;
    saveProfile(profile_.copyWith(changes));
    setStatus(QStringLiteral("设备配对已确认。"), false);
}

void LeRobotExperienceState::returnToSelection()
{
    // The screen cannot be left while a task is active; the request is dropped, not queued.
    if (!taskActive())
        Q_EMIT exitRequested();
}

// ---- serial ports

void LeRobotExperienceState::refreshPorts()
{
    const std::optional<LeRobotFailureHint> &hint = task_->failureHint();
    // After a serial failure the refresh button repeats the recovery through task_; a plain
    // listing would refresh the ports but leave the failure unattended.
    if (hint
        && (hint->kind == LeRobotFailureKind::serialPermission || hint->kind == LeRobotFailureKind::serialUnavailable)) {
        task_->retrySerialRecovery();
        return;
    }
    loadPorts();
}

QCoro::Task<> LeRobotExperienceState::findPort(bool leader)
{
    // Before start() the path fields dereferenced below are empty.
    if (!started_)
        co_return;
    QPointer<LeRobotExperienceState> self(this);
    const LeRobotCommandBuilder commands(*services_.runtimePaths, *services_.workspacePaths);
    // Bound against the ports listed before the finder ran: the arm is unplugged after.
    const QList<SerialPortInfo> listedBefore = ports_;
    auto running = task_->run(commands.findPort(leader));
    const std::optional<LeRobotCommandResult> result = co_await running;
    // An absent result or a non-zero exit code ends here without touching the binding.
    if (!self || disposed_ || !result || result->exitCode != 0)
        co_return;
    // Both streams are searched. The newline keeps the last line of one from running into the
    // first line of the other.
    const std::optional<QString> port =
        parseLeRobotFindPortOutput(result->standardOutput() + u'\n' + result->standardError());
    if (!port || port->isEmpty()) {
        setStatus(QStringLiteral("未能从官方串口识别输出中读取端口，请查看详细信息后重试。"), true);
        co_return;
    }
    // Uses profile_ as it is after the wait, so edits made while the finder ran are kept, together
    // with the port list from before it.
    saveProfile(bindLeRobotPort(profile_, listedBefore, leader, *port));
    refreshPorts();
    setStatus((leader ? QStringLiteral("已写入主臂串口：%1。") : QStringLiteral("已写入从臂串口：%1。")).arg(*port),
              false);
}

// Lists the ports afresh and answers true only if each requested arm is bound without doubt about
// its identity. An arm not asked for is not judged: (true, false) passes with the leader
// unplugged.
QCoro::Task<bool> LeRobotExperienceState::ensurePortsConnected(bool follower, bool leader)
{
    QPointer<LeRobotExperienceState> self(this);
    auto listing = listArmPorts();
    const std::optional<QList<SerialPortInfo>> listed = co_await listing;
    if (!self || disposed_)
        co_return false;
    if (!listed) {
        // The old list is dropped, so later checks do not rely on ports that could not be
        // confirmed.
        ports_.clear();
        portsListed_ = true;
        portListingFailed_ = true;
        Q_EMIT changed();
        setStatus(QStringLiteral("无法读取串口列表。请检查系统权限后刷新端口。"), true, false);
        co_return false;
    }
    // Stores the listing itself instead of calling applyPortListing(), so a pending resume step
    // stays pending and this check does not move the user to another page.
    const LeRobotPortReconciliation reconciliation = reconcileLeRobotPortBindings(profile_, *listed);
    ports_ = *listed;
    portsListed_ = true;
    portListingFailed_ = false;
    profile_ = reconciliation.profile;
    Q_EMIT changed();
    if (reconciliation.changed)
        persistProfile(profile_);

    const auto resolve = [&](bool isLeader) { return resolveLeRobotPortBinding(profile_, ports_, isLeader); };
    // Doubt is tested before absence, because the remedies differ: a mismatched device must be
    // identified again, a missing one only plugged in.
    const bool followerInDoubt = follower && leRobotPortIdentityInDoubt(resolve(false));
    const bool leaderInDoubt = leader && leRobotPortIdentityInDoubt(resolve(true));
    if (followerInDoubt || leaderInDoubt) {
        setStatus(QStringLiteral("检测到") +
                      leRobotArmNames(followerInDoubt, QStringLiteral("从臂"), leaderInDoubt, QStringLiteral("主臂")) +
                      QStringLiteral("的 USB 身份与已保存绑定不一致。为避免主从臂认反，请返回“绑定串口”并重新识别。"),
                  true);
        co_return false;
    }
    const bool followerMissing = follower && !leRobotPortBound(resolve(false));
    const bool leaderMissing = leader && !leRobotPortBound(resolve(true));
    if (!followerMissing && !leaderMissing)
        co_return true;
    setStatus(QStringLiteral("未检测到") +
                  leRobotArmNames(followerMissing, QStringLiteral("从臂"), leaderMissing, QStringLiteral("主臂")) +
                  QStringLiteral("串口。请重新连接 USB 线并刷新端口后再试。"),
              true);
    co_return false;
}

void LeRobotExperienceState::choosePort(bool leader, const QString &name)
{
    if (taskActive())
        return;
    // Binds against the current listing, unlike findPort(), which needs the one taken before the
    // arm was unplugged.
    saveProfile(bindLeRobotPort(profile_, ports_, leader, name));
}

void LeRobotExperienceState::setArmId(bool leader, const QString &id)
{
    if (taskActive())
        return;
    LeRobotProfileChanges changes;
    if (leader)
        changes.teleopId = id;
    else
        changes.robotId = id;
    saveProfile(profile_.copyWith(changes));
}

QString LeRobotExperienceState::selectedPortsUnavailableMessage() const
{
    // Doubt takes precedence over a missing port, in the same order as ensurePortsConnected().
    return selectedPortIdentityIssue()
        ? QStringLiteral("当前端口上的 USB 设备与已保存绑定不一致。请返回“绑定串口”重新识别主臂和从臂。")
        : QStringLiteral("已保存的主臂或从臂串口当前未连接。请重新连接 USB 线并刷新端口。");
}

QVariantMap LeRobotExperienceState::portsStep() const
{
    LeRobotPortsStepInputs inputs;
    inputs.profile = profile_;
    // Ports are handed over only after a successful listing; otherwise the field keeps its
    // default, so an unread list is not passed off as an empty one.
    if (portsListed_ && !portListingFailed_)
        inputs.ports = ports_;
    inputs.noPortsGuidance = serialDiscoveryGuidance(task_->permissionPlatform());
    inputs.busy = taskActive();
    if (task_->commandRunning())
        inputs.runningTitle = task_->title();
    return leRobotPortsStepView(inputs);
}
