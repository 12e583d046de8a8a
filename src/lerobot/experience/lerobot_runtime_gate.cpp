/*
 * Decides whether the managed runtime is usable and drives its installation through coroutines
 * that share the gate's fields. An inspection stores the report, then starts a bundled update,
 * probes the training device or loads an offer; a bundled offer installs at once, while a remote
 * one waits for download(). A completed installation is inspected again, and that report decides
 * whether the runtime is ready. After an await, a coroutine checks that the gate still exists and
 * is not disposed before it touches a field. State changes are announced through changed(), on
 * which the properties are read again.
 */
#include "lerobot/experience/lerobot_runtime_gate.h"

#include "common/cancel_signal.h"
#include "lerobot/experience/lerobot_runtime_sources.h"
#include "runtime/runtime_download_exception.h"
#include "runtime/runtime_messages.h"
#include "runtime/runtime_version.h"

#include <QPointer>

namespace {

using Stage = RuntimeInstallStage;

const QString kRepairCheckId = QStringLiteral("runtime-repair");
// Both endings start with a comma because they continue the fault sentence handed to
// localPackageFailure.
const QString kRepairsOnline = QStringLiteral("，可由 OrvexDeck 联网修复。");
const QString kUseOnlineRepair = QStringLiteral("，请使用“在线修复”。");

// An event that carries a stage and default counters, for the steps the gate announces itself
// before and after the installer's own events.
RuntimeInstallProgress stageEvent(Stage stage)
{
    RuntimeInstallProgress event;
    event.stage = stage;
    return event;
}

} // namespace

bool leRobotSmolVlaAvailableFromReport(const LeRobotRuntimeReport &report)
{
    const LeRobotRuntimeCheck *check = report.check(QStringLiteral("smolvla"));
    return !check || check->status == LeRobotRuntimeCheckStatus::ready;
}

LeRobotRuntimeGate::LeRobotRuntimeGate(Services services, QObject *parent)
    : QObject(parent), services_(std::move(services))
{
}

LeRobotRuntimeGate::~LeRobotRuntimeGate()
{
    // Cancels a running installation. Suspended coroutines hold a QPointer, which reads null once
    // the object is gone, so they stop without touching it.
    dispose();
}

void LeRobotRuntimeGate::start()
{
    inspectRuntimeInBackground();
}

void LeRobotRuntimeGate::dispose()
{
    if (disposed_)
        return;
    // Set before the token fires, so a coroutine that resumes because of the cancellation already
    // sees the gate as disposed and drops its result.
    disposed_ = true;
    if (cancelToken_)
        cancelToken_->fire();
}

bool LeRobotRuntimeGate::needsDownload() const
{
    // progress_ outlives a paused or failed run, which keeps the gate open for resuming or
    // retrying even when the stored report is ready.
    if (updateAvailable_ || progress_ || offerLoading_)
        return true;
    if (report_)
        return !report_->ready();
    // Without a report the answer is false until an inspection has failed, so the gate does not
    // appear while the first one is still running.
    return checked_;
}

bool LeRobotRuntimeGate::needsUpdate() const
{
    if (updateAvailable_)
        return true;
    if (!report_ || report_->ready())
        return false;
    // A runtime that is present but not ready is worded as an update. When its check is missing,
    // or the report has no such check, this is a first preparation.
    const LeRobotRuntimeCheck *managed = report_->check(QStringLiteral("managed-runtime"));
    return managed && managed->status != LeRobotRuntimeCheckStatus::missing;
}

bool LeRobotRuntimeGate::smolVlaAvailable() const
{
    // The probe's answer outranks the report's check. Before either exists SmolVLA counts as
    // available, so nothing is refused on missing knowledge.
    if (capabilities_)
        return capabilities_->smolVlaAvailable;
    if (!report_)
        return true;
    return leRobotSmolVlaAvailableFromReport(*report_);
}

std::optional<QString> LeRobotRuntimeGate::previewPython() const
{
    if (!report_ || !report_->ready())
        return std::nullopt;
    const QString python = report_->paths.pythonExecutable().trimmed();
    if (python.isEmpty())
        return std::nullopt;
    return python;
}

LeRobotRuntimeGateInputs LeRobotRuntimeGate::inputs() const
{
    LeRobotRuntimeGateInputs in;
    in.progress = progress_;
    in.package = offerPackage_;
    in.isUpdate = needsUpdate();
    in.loading = offerLoading_;
    in.message = message_;
    in.repairOffered = repairAvailable_;
    in.continueOffered = canContinueExisting_;
    in.pauseOffered = progress_ && progress_->stage == Stage::downloading;
    in.canRetry = !platformUnsupported_;
    // Some paths clear message_ and leave the flag set, so the flag is passed on only together
    // with the text that explains it.
    in.sourceUnconfigured = sourceUnconfigured_ && message_.has_value();
    return in;
}

QVariantMap LeRobotRuntimeGate::view() const
{
    return leRobotRuntimeGateViewMap(leRobotRuntimeGateView(inputs()));
}

QCoro::Task<> LeRobotRuntimeGate::inspectRuntimeInBackground()
{
    // The QPointer notices the gate's destruction during an await, and the copied shared_ptr keeps
    // the service alive until the call has finished.
    QPointer<LeRobotRuntimeGate> self(this);
    auto runtime = services_.runtime;
    bool failed = false;
    try {
        auto inspecting = runtime->inspect();
        LeRobotRuntimeReport report = co_await inspecting;
        if (!self || disposed_)
            co_return;
        auto applying = applyRuntimeInspection(std::move(report));
        co_await applying;
    } catch (...) {
        // Only noted here and handled after the handler, where the gate's state is checked first.
        // An exception that escapes applyRuntimeInspection ends up here too.
        failed = true;
    }
    if (!failed || !self || disposed_)
        co_return;
    checked_ = true;
    trainingDevice_ = QStringLiteral("auto");
    message_ = QStringLiteral("无法检查 SO-ARM101 支持状态，请重新检测。");
    Q_EMIT changed();
    // Started without waiting. An inspection that failed says nothing about what is installed, so
    // the gate goes on to look for a package.
    loadRuntimeOffer();
}

QCoro::Task<> LeRobotRuntimeGate::applyRuntimeInspection(LeRobotRuntimeReport report)
{
    QPointer<LeRobotRuntimeGate> self(this);
    auto downloader = services_.downloader;
    bool update = false;
    std::optional<RuntimeComponent> localComponent;
    std::optional<RuntimePackage> localPackage;
    // Only a ready runtime is compared with the bundled package; one that is not ready goes to the
    // offer load below, which looks for a package anyway.
    if (report.ready()) {
        try {
            auto fetching = downloader->fetchBundledManifest();
            const std::optional<RuntimeManifest> bundled = co_await fetching;
            if (!self || disposed_)
                co_return;
            if (bundled) {
                localComponent = downloader->resolveLeRobotComponent(*bundled);
                if (localComponent) {
                    if (const RuntimePackage *package = localComponent->package(downloader->platformId()))
                        localPackage = *package;
                }
                const QString localVersion = localComponent ? localComponent->version.trimmed() : QString();
                const QString installed = report.runtimeVersion.value_or(QString()).trimmed();
                // The bundled version must be strictly newer, so an equal one does not reinstall
                // at each start. A package for this platform and a non-empty version are required
                // as well.
                update = localPackage && !localVersion.isEmpty() && compareRuntimeVersions(localVersion, installed) > 0;
            }
        } catch (const RuntimeDownloadException &) {
            update = false; // an unreadable local package is no update
        }
    }
    // The fields are written together after the last await, so a listener never sees the new
    // report with the previous update decision.
    report_ = report;
    checked_ = true;
    trainingDevice_ = report.trainingDevice;
    updateAvailable_ = update;
    if (report.ready()) {
        repairAvailable_ = false;
        canContinueExisting_ = false;
    }
    if (update) {
        offerComponent_ = localComponent;
        offerPackage_ = localPackage;
        message_.reset();
    }
    Q_EMIT changed();
    // offerPackage_ is set here, because update is true only with a localPackage. The capability
    // probe is left out on this path: downloadRuntime starts it after its own inspection.
    if (update && offerPackage_->isBundled()) {
        downloadRuntime(); // the update installs without asking
        co_return;
    }
    if (report.ready())
        inspectTrainingCapabilitiesInBackground(report);
    else
        loadRuntimeOffer();
}

QCoro::Task<> LeRobotRuntimeGate::loadRuntimeOffer()
{
    // One load runs at a time, and an existing offer is kept. A caller that wants the manifest
    // read again has to reset offerPackage_ first, as download() and offerRuntimeRepair() do.
    if (offerLoading_ || offerPackage_)
        co_return;
    QPointer<LeRobotRuntimeGate> self(this);
    offerLoading_ = true;
    platformUnsupported_ = false;
    repairAvailable_ = false;
    canContinueExisting_ = false;
    sourceUnconfigured_ = false;
    message_.reset();
    Q_EMIT changed();

    auto offering = fetchRuntimeOffer(&RuntimeDownloadService::fetchManifest, QString(),
                                      onlineRepair() ? QStringLiteral("无法获取首次准备信息，请检查网络后重试。")
                                                     : QStringLiteral("无法获取首次准备信息，请重新尝试。"));
    const bool installable = co_await offering;
    if (!self || disposed_)
        co_return;
    // A bundled package needs no consent to a download and installs straight away. The await lasts
    // until that installation ends, which downloadRuntime relies on when it compares installRuns_.
    if (installable && offerPackage_ && offerPackage_->isBundled()) {
        auto installing = downloadRuntime();
        co_await installing;
    }
}

// The member pointer selects the bundled-first or the remote-only manifest. The texts are taken by
// value because the coroutine is still using them after its caller's temporaries are gone.
QCoro::Task<bool> LeRobotRuntimeGate::fetchRuntimeOffer(QCoro::Task<RuntimeManifest> (RuntimeDownloadService::*fetch)(),
                                                      QString failurePrefix, QString unreachableMessage)
{
    QPointer<LeRobotRuntimeGate> self(this);
    auto downloader = services_.downloader;
    std::optional<QString> failure;
    bool installable = false;
    bool noRemoteSource = false;
    try {
        auto fetching = (downloader.get()->*fetch)();
        const RuntimeManifest manifest = co_await fetching;
        if (!self || disposed_)
            co_return false;
        installable = applyRuntimeOfferManifest(manifest);
    } catch (const RuntimeDownloadException &error) {
        failure = failurePrefix + error.message();
        // Nothing was asked of the network: say which source is missing, not to check it.
        noRemoteSource = error.noRemoteSource();
    } catch (...) {
        failure = unreachableMessage;
    }
    if (!self || disposed_)
        co_return false;
    // On success applyRuntimeOfferManifest has already ended the loading state and emitted; this
    // branch does the same for a manifest that could not be read.
    if (failure) {
        offerLoading_ = false;
        repairAvailable_ = !noRemoteSource && onlineRepair();
        sourceUnconfigured_ = false;
        // The offer looked for a package beside the application first; online repair did not.
        if (noRemoteSource && fetch == &RuntimeDownloadService::fetchManifest) {
            const LeRobotRuntimeSources sources = LeRobotRuntimeSources::fromEnvironment();
            // Replaces the prefixed error text entirely. The sources are read from the environment
            // at this moment, and only when none is set does the gate count as unconfigured.
            failure = leRobotMissingRuntimeSourceMessage(sources);
            sourceUnconfigured_ = sources.none();
        }
        message_ = failure;
        Q_EMIT changed();
    }
    co_return installable;
}

bool LeRobotRuntimeGate::applyRuntimeOfferManifest(const RuntimeManifest &manifest)
{
    const std::optional<RuntimeComponent> component = services_.downloader->resolveLeRobotComponent(manifest);
    const QString platform = services_.downloader->platformId();
    const RuntimePackage *package = component ? component->package(platform) : nullptr;
    const bool supported = !component || isSupportedLeRobotRuntimeVersion(component->version);
    const bool outdated = component && !supported;

    offerLoading_ = false;
    // This flag makes downloadRuntime and repairRuntimeOnline return at once and turns canRetry
    // off. It is therefore set only when a supported version lacks a package for this platform,
    // not when the manifest is merely outdated.
    platformUnsupported_ = component && !package && !outdated;
    repairAvailable_ = outdated && onlineRepair();
    canContinueExisting_ = false;
    offerComponent_ = component;
    // The offer exists only for a supported version with a package for this platform, so a
    // non-empty offerPackage_ can be installed without checking the version again.
    offerPackage_ = package && supported ? std::optional<RuntimePackage>(*package) : std::nullopt;
    if (!component)
        message_ = QStringLiteral("未找到适用于当前系统的 SO-ARM101 支持文件信息，请稍后重试。");
    else if (!package)
        message_ = unsupportedRuntimePlatformMessage(platform);
    else if (supported)
        message_.reset();
    else
        message_ = outdatedLeRobotRuntimeMessage(component->version);
    Q_EMIT changed();
    return component && package && supported;
}

// Clearing progress_ takes the view out of its active state. The token and the changed() signal
// are left to the end of downloadRuntime, which runs after each call.
void LeRobotRuntimeGate::failRun(const QString &message, bool repair, bool fallBack)
{
    message_ = message;
    progress_.reset();
    repairAvailable_ = repair && onlineRepair();
    canContinueExisting_ = fallBack;
}

bool LeRobotRuntimeGate::onlineRepair() const
{
    return services_.downloader->remoteManifestConfigured();
}

QString LeRobotRuntimeGate::localPackageFailure(const QString &fault, const QString &repairAdvice) const
{
    return unusableLocalRuntimePackageMessage(fault, services_.downloader->bundleDirectory(), onlineRepair(), repairAdvice);
}

QCoro::Task<> LeRobotRuntimeGate::downloadRuntime()
{
    if (downloading() || platformUnsupported_ || disposed_)
        co_return;
    QPointer<LeRobotRuntimeGate> self(this);
    if (!offerComponent_ || !offerPackage_) {
        // A local package found here installs from the offer load itself.
        const int runsBefore = installRuns_;
        auto loading = loadRuntimeOffer();
        co_await loading;
        if (!self || disposed_ || !offerComponent_ || !offerPackage_ || downloading() || installRuns_ != runsBefore)
            co_return;
    }
    auto downloader = services_.downloader;
    auto runtime = services_.runtime;
    auto token = std::make_shared<CancelSignal>();
    ++installRuns_;
    // From here until the token is released downloading() is true, which turns away a second run.
    cancelToken_ = token;
    repairAvailable_ = false;
    canContinueExisting_ = false;
    sourceUnconfigured_ = false;
    message_.reset();
    progress_ = stageEvent(Stage::checkingSpace);
    Q_EMIT changed();

    const bool local = offerPackage_->isBundled();
    // Taken before the run replaces report_: if a bundled update fails over a ready runtime, the
    // user may go on with that runtime.
    const bool fallBack = local && report_ && report_->ready();
    // Copied because offerComponent_ can be reset while the loop is waiting for events.
    const RuntimeComponent component = *offerComponent_;
    try {
        std::shared_ptr<RuntimeInstallEvents> events =
            downloader->install(token, component, downloader->platformId(), services_.paths.root());
        std::optional<Stage> last;
        while (true) {
            auto taking = events->next();
            const std::optional<RuntimeInstallProgress> event = co_await taking;
            if (!self || disposed_)
                co_return;
            // An empty event ends the stream; the last stage seen then decides what the run
            // achieved.
            if (!event)
                break;
            last = event->stage;
            progress_ = *event;
            // progress_ keeps the failed event, and the view treats that stage as inactive, so it
            // shows the message and its remedies.
            if (event->stage == Stage::failed) {
                message_ = event->message.value_or(QString());
                repairAvailable_ = local && onlineRepair();
                canContinueExisting_ = fallBack;
            } else if (event->stage == Stage::paused) {
                // A pause is no failure: without a message or repair offer, the view reaches its
                // resume action.
                message_.reset();
                repairAvailable_ = false;
                canContinueExisting_ = false;
            }
            Q_EMIT changed();
        }
        if (last == Stage::ready) {
            // The installer's ready stage is not taken as proof. The runtime is inspected again,
            // and the new report decides whether the offer is dropped or a failure is shown.
            progress_ = stageEvent(Stage::checkingRuntime);
            Q_EMIT changed();
            auto inspecting = runtime->inspect();
            const LeRobotRuntimeReport report = co_await inspecting;
            if (!self || disposed_)
                co_return;
            report_ = report;
            trainingDevice_ = report.trainingDevice;
            progress_.reset();
            updateAvailable_ = false;
            repairAvailable_ = local && !report.ready() && onlineRepair();
            canContinueExisting_ = false;
            if (report.ready()) {
                offerComponent_.reset();
                offerPackage_.reset();
                inspectTrainingCapabilitiesInBackground(report);
            } else {
                message_ = local ? localPackageFailure(QStringLiteral("本地初始化后的完整性检查未通过"), kRepairsOnline)
                                 : QStringLiteral("下载内容的完整性检查未通过，请重新下载。");
            }
        } else if (last != Stage::failed && last != Stage::paused) {
            failRun(local ? localPackageFailure(QStringLiteral("本地初始化意外中断"), kUseOnlineRepair)
                          : QStringLiteral("下载意外中断，请重新尝试。"),
                    local, fallBack);
        }
    } catch (const RuntimeDownloadException &error) {
        if (!self || disposed_)
            co_return;
        // The repair is also offered when the error itself blames a local package, even if the
        // offer was a remote one.
        failRun(error.message(), local || error.localPackage(), fallBack);
    } catch (...) {
        if (!self || disposed_)
            co_return;
        failRun(local ? localPackageFailure(QStringLiteral("随软件提供的 SO-ARM101 支持文件无法使用"), kRepairsOnline)
                      : QStringLiteral("SO-ARM101 支持文件下载失败，请稍后重试。"),
                local, fallBack);
    }
    if (!self)
        co_return;
    // A run releases only its own token. This comes before the signal, so listeners already see
    // downloading() as false.
    if (cancelToken_ == token)
        cancelToken_.reset();
    Q_EMIT changed();
}

void LeRobotRuntimeGate::download()
{
    // Retrying after a local package failed reads the folder again: it may have been
    // put right meanwhile (the only remedy without online repair).
    if (message_ && !downloading() && offerPackage_ && offerPackage_->isBundled()) {
        offerComponent_.reset();
        offerPackage_.reset();
    }
    // With the offer cleared, downloadRuntime loads it again and a bundled package installs within
    // that load. A remote offer is kept and used directly.
    downloadRuntime();
}

void LeRobotRuntimeGate::pause()
{
    // Fires only while downloading; in other stages the request is ignored. No state changes here:
    // the loop in downloadRuntime applies what the installer reports next.
    if (cancelToken_ && progress_ && progress_->stage == Stage::downloading)
        cancelToken_->fire();
}

void LeRobotRuntimeGate::continueWithExisting()
{
    if (!canContinueExisting_ || !report_ || !report_->ready())
        return;
    // needsDownload() looks at progress_ and updateAvailable_ before the report, so both must be
    // cleared for the ready report to close the gate.
    progress_.reset();
    updateAvailable_ = false;
    repairAvailable_ = false;
    canContinueExisting_ = false;
    offerComponent_.reset();
    offerPackage_.reset();
    message_.reset();
    Q_EMIT changed();
    Q_EMIT statusAnnounced(QStringLiteral("SO-ARM101 更新未完成，已继续使用当前可用版本。下次进入时会再次检查更新。"));
}

void LeRobotRuntimeGate::repairOnline()
{
    repairRuntimeOnline();
}

QCoro::Task<> LeRobotRuntimeGate::repairRuntimeOnline()
{
    if (downloading() || offerLoading_ || platformUnsupported_ || disposed_)
        co_return;
    QPointer<LeRobotRuntimeGate> self(this);
    // Set here because this path bypasses loadRuntimeOffer. fetchRuntimeOffer clears it again,
    // whether the manifest is read or not.
    offerLoading_ = true;
    repairAvailable_ = false;
    canContinueExisting_ = false;
    sourceUnconfigured_ = false;
    message_.reset();
    offerComponent_.reset();
    offerPackage_.reset();
    Q_EMIT changed();

    auto offering = fetchRuntimeOffer(&RuntimeDownloadService::fetchRemoteManifest, QStringLiteral("在线修复未完成。"),
                                      QStringLiteral("在线修复未完成，请检查网络后重试。"));
    const bool installable = co_await offering;
    if (!self || disposed_)
        co_return;
    if (installable) {
        auto installing = downloadRuntime();
        co_await installing;
    }
}

QCoro::Task<> LeRobotRuntimeGate::offerRuntimeRepair()
{
    QPointer<LeRobotRuntimeGate> self(this);
    auto runtime = services_.runtime;
    std::optional<LeRobotRuntimeReport> found;
    try {
        auto inspecting = runtime->inspect();
        found = co_await inspecting;
    } catch (...) {
        found.reset();
    }
    if (!self || disposed_)
        co_return;
    LeRobotRuntimeReport report;
    // The fresh inspection is preferred, then the last known report. With neither, a report
    // holding just the paths and the device stands in, so report_ is always set afterwards.
    if (found)
        report = *found;
    else if (report_)
        report = *report_;
    else {
        report.paths = services_.paths;
        report.trainingDevice = trainingDevice_;
    }
    if (report.ready()) {
        // The task failed although nothing is missing: the gate shows a repair of its own.
        QList<LeRobotRuntimeCheck> checks;
        for (const LeRobotRuntimeCheck &check : report.checks) {
            // Leaves out the entry of an earlier repair, so repeated task failures still show a
            // single one.
            if (check.id != kRepairCheckId)
                checks.append(check);
        }
        LeRobotRuntimeCheck repair;
        repair.id = kRepairCheckId;
        repair.title = QStringLiteral("SO-ARM101 自动修复");
        repair.status = LeRobotRuntimeCheckStatus::missing;
        repair.detail = QStringLiteral("任务运行时发现支持文件缺失，OrvexDeck 正在自动修复。");
        repair.hint = QStringLiteral("若本地文件无法使用，") + runtimeGateRemedyText(onlineRepair());
        checks.append(repair);
        report.checks = checks;
    }
    report_ = report;
    checked_ = true;
    trainingDevice_ = report.trainingDevice;
    // loadRuntimeOffer returns at once while a package is offered, and a set platformUnsupported_
    // would stop the installation, so both are cleared before the load.
    offerComponent_.reset();
    offerPackage_.reset();
    updateAvailable_ = false;
    platformUnsupported_ = false;
    message_.reset();
    canContinueExisting_ = false;
    Q_EMIT changed();
    auto loading = loadRuntimeOffer();
    co_await loading;
}

void LeRobotRuntimeGate::inspectTrainingCapabilitiesInBackground(const LeRobotRuntimeReport &report)
{
    // Counted up before the readiness check, so a report that is not ready also invalidates a
    // probe still running.
    const int generation = ++trainingInspectionGeneration_;
    if (!report.ready()) {
        capabilities_.reset();
        capabilitiesChecked_ = true;
        Q_EMIT changed();
        return;
    }
    capabilities_.reset();
    capabilitiesChecked_ = false;
    Q_EMIT changed();
    probeTrainingCapabilities(generation, report);
}

QCoro::Task<> LeRobotRuntimeGate::probeTrainingCapabilities(int generation, LeRobotRuntimeReport report)
{
    QPointer<LeRobotRuntimeGate> self(this);
    auto service = services_.capabilities;
    std::optional<LeRobotTrainingCapabilities> probed;
    try {
        auto probing = service->inspectTrainingCapabilities();
        probed = co_await probing;
    } catch (...) {
        probed.reset();
    }
    // If probe 1 finishes after probe 2 was started, its generation 1 no longer matches 2 and its
    // result is dropped.
    if (!self || disposed_ || generation != trainingInspectionGeneration_)
        co_return;
    // A failed probe still yields an answer: CPU, no torch, and SmolVLA as the report has it.
    // probed stays false to tell it from a measured result.
    if (!probed) {
        LeRobotTrainingCapabilities fallback;
        fallback.device = QStringLiteral("cpu");
        fallback.torchAvailable = false;
        fallback.smolVlaAvailable = leRobotSmolVlaAvailableFromReport(report);
        fallback.probed = false;
        probed = fallback;
    }
    capabilities_ = probed;
    capabilitiesChecked_ = true;
    // The probed device replaces the one from the report, so after a failed probe this reads
    // "cpu".
    trainingDevice_ = probed->device;
    Q_EMIT changed();
}
