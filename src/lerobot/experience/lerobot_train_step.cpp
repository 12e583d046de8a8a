/*
 * Runs policy training and builds the map its screen shows. Setters save a changed copy of the
 * profile to the shared state and do nothing while a task is active; the state's signals then
 * announce that the view has changed. The long path is runTraining: it refreshes the recovery
 * record, looks for issues, chooses between resuming and a new folder, checks storage, runs the
 * command and records the resulting policy, or what a failed run left behind. After a memory
 * failure, memoryRepair describes the remedies and two further methods apply them.
 */
#include "lerobot/experience/lerobot_train_step.h"

#include "lerobot/commands/lerobot_command_builder.h"
#include "lerobot/experience/lerobot_dataset_verification.h"
#include "lerobot/experience/lerobot_experience_state.h"
#include "lerobot/experience/lerobot_hub_login.h"
#include "lerobot/experience/lerobot_hub_recovery.h"
#include "lerobot/experience/lerobot_hub_repository_rule.h"
#include "lerobot/experience/lerobot_hub_status.h"
#include "lerobot/experience/lerobot_step_formats.h"
#include "lerobot/experience/lerobot_storage_check.h"
#include "lerobot/experience/lerobot_training_outputs.h"
#include "lerobot/workflow/lerobot_dataset_guidance.h"
#include "lerobot/workflow/lerobot_policy_artifacts.h"
#include "lerobot/workflow/lerobot_training_guidance.h"
#include "lerobot/workflow/lerobot_training_validation.h"
#include "lerobot/profile/lerobot_training_preset.h"

#include <QDir>
#include <QPointer>

namespace {

const QString kTrainCommand = QStringLiteral("policy.train");
// The LL suffix makes the product 64-bit: 5 GiB is 5368709120 bytes, too large for a 32-bit int.
// New and resumed runs both ask for this much space.
constexpr qint64 kTrainingStorageBytes = 5LL * 1024 * 1024 * 1024;
// Asked for before the SmolVLA base model is prepared. At 2147483648 it is one more than a 32-bit
// int can hold, hence the same 64-bit arithmetic.
constexpr qint64 kModelStorageBytes = 2LL * 1024 * 1024 * 1024;

// These kinds concern the hub or the connection to it rather than the training itself, so
// runTraining may treat a policy found on disk as a complete result. Having no hint counts as no
// hub failure.
bool isHubFailure(const std::optional<LeRobotFailureHint> &hint)
{
    return hint
        && (hint->kind == LeRobotFailureKind::repositoryAccess || hint->kind == LeRobotFailureKind::policyRepositoryMissing
            || hint->kind == LeRobotFailureKind::networkUnavailable);
}

} // namespace

// Tells a hub repository id from a local path by the text alone, without looking at the disk.
// Blank text, absolute paths and paths under outputs, ./ or ../ are not remote; only what remains
// is tested as a repository id.
bool isLeRobotRemotePolicyReference(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || QDir::isAbsolutePath(trimmed))
        return false;
    // Backslashes are folded for the prefix tests only, so outputs\run is local just like
    // outputs/run. That path has the same two-part shape as owner/name, which is why it is ruled
    // out before the repository test. The test itself receives the text with its slashes
    // unchanged.
    QString slashed = trimmed;
    slashed.replace(u'\\', u'/');
    if (slashed == QLatin1String("outputs") || slashed.startsWith(QLatin1String("outputs/"))
        || slashed.startsWith(QLatin1String("./")) || slashed.startsWith(QLatin1String("../")))
        return false;
    return isLeRobotRemoteHubRepositoryId(trimmed);
}

// Builds owner/slug-policy from the dataset id, keeping the dataset's owner. The result is empty
// when the dataset is not a remote hub id or does not split into exactly two non-blank parts.
QString leRobotSuggestedPolicyRepoId(const LeRobotProfile &profile)
{
    const QString dataset = profile.datasetRepoId();
    if (!isLeRobotRemoteHubRepositoryId(dataset))
        return {};
    QStringList parts;
    for (const QString &part : dataset.trimmed().split(u'/'))
        if (!part.trimmed().isEmpty())
            parts.append(part);
    if (parts.size() != 2)
        return {};
    return parts.first() + u'/' + leRobotDatasetSlug(dataset) + u'-' + cliValue(profile.policyType());
}

LeRobotTrainStep::LeRobotTrainStep(LeRobotExperienceState &state, QObject *parent) : QObject(parent), state_(state)
{
    // The view depends on the profile, the feedback and whether a task is active, so all three
    // signals are passed on as changed. The last connection needs state_.task() to exist when this
    // step is constructed.
    connect(&state_, &LeRobotExperienceState::changed, this, &LeRobotTrainStep::changed);
    connect(&state_, &LeRobotExperienceState::feedbackChanged, this, &LeRobotTrainStep::changed);
    connect(state_.task(), &LeRobotTaskExecution::activeChanged, this, &LeRobotTrainStep::changed);
}

bool LeRobotTrainStep::busy() const
{
    return state_.task()->active();
}

// An explicit choice is returned as it stands, even if the machine lacks that device;
// trainingIssue reports the mismatch. Automatic takes a probed cuda or mps and falls back to cpu
// for any other answer or when there is no runtime gate.
QString LeRobotTrainStep::resolvedDevice() const
{
    const LeRobotDeviceTarget target = state_.profile().deviceTarget();
    if (target != LeRobotDeviceTarget::automatic)
        return cliValue(target);
    const QString probed = state_.runtimeGate() ? state_.runtimeGate()->trainingDevice() : QString();
    return probed == QLatin1String("cuda") || probed == QLatin1String("mps") ? probed : QStringLiteral("cpu");
}

QString LeRobotTrainStep::resolvedDeviceLabel() const
{
    const QString device = resolvedDevice();
    if (device == QLatin1String("cuda"))
        return QStringLiteral("NVIDIA 显卡");
    if (device == QLatin1String("mps"))
        return QStringLiteral("Apple 芯片图形加速");
    return QStringLiteral("处理器（较慢）");
}

// Returns the first reason why training cannot start, or none. The order matters: the device and
// SmolVLA tests dereference the gate and need its finished check, which the second test
// establishes. The view shows the text, and canTrain and runTraining both refuse while there is
// one.
std::optional<QString> LeRobotTrainStep::trainingIssue() const
{
    const LeRobotProfile &profile = state_.profile();
    if (std::optional<QString> parameters = validateLeRobotTrainingProfile(profile))
        return parameters;
    const LeRobotRuntimeGate *gate = state_.runtimeGate();
    if (!gate || !gate->trainingCapabilitiesChecked())
        return QStringLiteral("正在检测本机训练能力。机械臂配置和数据采集不受影响，请稍候。");
    const std::optional<LeRobotTrainingCapabilities> &capabilities = gate->trainingCapabilities();
    if (capabilities && !capabilities->probed)
        return QStringLiteral("无法检查内置训练组件。请离开训练页面后重新进入；机械臂配置和数据采集仍可继续。");
    if (capabilities && !capabilities->torchAvailable)
        return QStringLiteral("内置训练组件不可用，暂时无法开始训练。请重新初始化 SO-ARM101 支持文件。");
    const LeRobotDeviceTarget target = profile.deviceTarget();
    // Automatic and cpu need no matching probe. With cuda chosen and mps probed, the names differ
    // and the message is returned.
    if (target != LeRobotDeviceTarget::automatic && target != LeRobotDeviceTarget::cpu
        && cliValue(target) != gate->trainingDevice())
        return QStringLiteral("当前电脑未检测到 ") + label(target) + QStringLiteral("。请选择“自动选择”或可用的训练设备。");
    // What follows concerns SmolVLA alone, so other policies are done here.
    if (profile.policyType() != LeRobotPolicyType::smolVla)
        return std::nullopt;
    if (!gate->smolVlaAvailable())
        return QStringLiteral("内置 SmolVLA 组件需要更新。OrvexDeck 会自动打开修复页面并完成准备，不需要安装其它软件。");
    // A resumed run starts from its saved configuration and skips the model preparation in
    // runTraining, so a blank or unusable base model source does not hold it back.
    const bool resumable = state_.trainingRecovery().status == LeRobotTrainingRecoveryStatus::resumable;
    if (!resumable && profile.smolVlaBaseModel().trimmed().isEmpty())
        return QStringLiteral("SmolVLA 基座模型来源为空。请恢复默认模型后重试。");
    const LeRobotExperienceServices &services = state_.services();
    // A source that is not a hub id is still accepted when a prepared model for it is found. The
    // builder is given dereferenced paths, so both are tested before it is constructed.
    if (!resumable && !isLeRobotRemoteHubRepositoryId(profile.smolVlaBaseModel()) && services.runtimePaths && services.workspacePaths
        && !LeRobotCommandBuilder(*services.runtimePaths, *services.workspacePaths).isSmolVlaModelPrepared(profile))
        return QStringLiteral("SmolVLA 基座模型来源无效。请填 Hub 仓库 ID（如 lerobot/smolVla_base），或点击“恢复推荐参数”回到默认模型。");
    // This also catches a cpu chosen by the user, which the device test above lets through.
    if (resolvedDevice() == QLatin1String("cpu"))
        return QStringLiteral("SmolVLA 需要 CUDA 或 Apple MPS 加速设备，当前电脑只检测到 CPU。请选择 ACT 或更换训练电脑。");
    return std::nullopt;
}

// Advice only: canTrain does not consult it. Both warnings can apply at once and then appear on
// separate lines.
std::optional<QString> LeRobotTrainStep::trainingWarning() const
{
    QStringList lines;
    const LeRobotProfile &profile = state_.profile();
    if (profile.datasetReady()) {
        const LeRobotDatasetGuidance guidance = buildLeRobotDatasetGuidance(profile);
        // With 49 episodes the guidance is added, with 50 it is not.
        if (guidance.currentEpisodes < 50)
            lines.append(guidance.title + QStringLiteral("。") + guidance.message);
    }
    if (resolvedDevice() == QLatin1String("cpu"))
        lines.append(QStringLiteral("当前电脑只能使用处理器训练，速度会明显较慢。建议先使用“快速体验”完成首轮流程。"));
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(u'\n');
}

bool LeRobotTrainStep::canTrain() const
{
    const LeRobotProfile &profile = state_.profile();
    // No issue also means a checked gate with a usable trainer.
    if (busy() || !profile.canTrain() || trainingIssue())
        return false;
    // Uploading adds two conditions, a hub login and a valid policy repository id. A run that
    // stays local needs neither.
    return !profile.pushPolicyToHub()
        || (state_.hubAuthenticated() && isLeRobotRemoteHubRepositoryId(profile.policyRepoId()));
}

// Tells why the selected policy cannot be run, or none. A hub reference is accepted by its form
// alone, while a local path is resolved and its files are inspected. Without the service paths no
// inspection is possible and no issue is reported.
std::optional<QString> LeRobotTrainStep::policyIssue() const
{
    const QString path = state_.profile().policyPath().trimmed();
    if (path.isEmpty())
        return QStringLiteral("请先完成训练，OrvexDeck 会自动选择可运行的训练结果。");
    if (isLeRobotRemotePolicyReference(path))
        return std::nullopt;
    const LeRobotExperienceServices &services = state_.services();
    if (!services.runtimePaths || !services.workspacePaths)
        return std::nullopt;
    const LeRobotPolicyArtifactReport report = inspectLeRobotPolicyArtifacts(
        LeRobotCommandBuilder(*services.runtimePaths, *services.workspacePaths).resolvePolicyPath(path));
    return report.ready ? std::nullopt : report.message;
}

QVariantMap LeRobotTrainStep::view() const
{
    const LeRobotProfile &profile = state_.profile();
    const LeRobotTrainingRecovery &recovery = state_.trainingRecovery();
    const LeRobotTrainingGuidance guidance = buildLeRobotTrainingGuidance(profile, resolvedDevice());
    const QString status = recovery.status == LeRobotTrainingRecoveryStatus::resumable ? QStringLiteral("resumable")
        : recovery.status == LeRobotTrainingRecoveryStatus::incomplete                 ? QStringLiteral("incomplete")
                                                                                       : QStringLiteral("none");
    // Derived from the status text above, so the button and the recovery entry cannot disagree.
    const QString startLabel = status == QLatin1String("resumable") ? QStringLiteral("继续上次训练")
        : status == QLatin1String("incomplete")                      ? QStringLiteral("重新开始训练")
                                                                     : QStringLiteral("开始训练");
    // When a parameter is wrong, trainingIssue returns this same text first. The separate value
    // lets the screen tell a bad parameter from a device or component problem.
    const std::optional<QString> parameterIssue = validateLeRobotTrainingProfile(profile);
    const std::optional<QString> issue = trainingIssue();
    QVariantMap view{
        {QStringLiteral("deviceLabel"), resolvedDeviceLabel()},
        {QStringLiteral("issue"), issue.value_or(QString())},
        {QStringLiteral("warning"), trainingWarning().value_or(QString())},
        {QStringLiteral("parameterIssue"), parameterIssue.value_or(QString())},
        // A long run that could start now may be shortened to the quick preset.
        {QStringLiteral("quickOffered"), !issue && guidance.longRun},
        {QStringLiteral("guidance"),
         QVariantMap{{QStringLiteral("title"), guidance.title},
                     {QStringLiteral("message"), guidance.message},
                     {QStringLiteral("longRun"), guidance.longRun}}},
        {QStringLiteral("canTrain"), canTrain()},
        {QStringLiteral("busy"), busy()},
        {QStringLiteral("recovery"),
         QVariantMap{{QStringLiteral("status"), status},
                     {QStringLiteral("step"), recovery.step ? QVariant(leRobotFormatWholeNumber(*recovery.step)) : QVariant()}}},
        {QStringLiteral("startLabel"), startLabel},
        {QStringLiteral("policyReady"), !profile.policyPath().trimmed().isEmpty() && !policyIssue()},
        {QStringLiteral("saveFrequency"), leRobotFormatWholeNumber(profile.saveFrequency())},
        {QStringLiteral("smolVla"), profile.policyType() == LeRobotPolicyType::smolVla},
        {QStringLiteral("presetLabel"), label(leRobotTrainingPresetFromProfile(profile))},
        {QStringLiteral("datasetConfigured"), profile.hasDatasetConfig()},
        {QStringLiteral("datasetReady"), profile.datasetReady()},
        {QStringLiteral("memory"), memoryRepair()},
        {QStringLiteral("run"), runCard()},
        {QStringLiteral("status"), state_.statusMessage()},
        {QStringLiteral("error"), state_.statusIsError()},
    };
    addSettings(view);
    addHub(view);
    return view;
}

// The hub entry is an empty map while uploading is off, whereas hubRecovery follows the task's
// failure hint whatever the switch says.
void LeRobotTrainStep::addHub(QVariantMap &view) const
{
    const LeRobotProfile &profile = state_.profile();
    view[QStringLiteral("hub")] = profile.pushPolicyToHub()
        ? leRobotHubAuthenticationStatus(state_.hubAuthenticated(), profile.policyRepoId(), QStringLiteral("策略仓库 ID"))
        : QVariantMap();
    view[QStringLiteral("hubRecovery")] = leRobotHubRecoveryMap(state_.task()->failureHint());
}

void LeRobotTrainStep::login(const QString &token)
{
    if (!busy())
        loginLeRobotHub(state_, token);
}

void LeRobotTrainStep::addSettings(QVariantMap &view) const
{
    const LeRobotProfile &profile = state_.profile();
    QVariantList presets;
    const LeRobotTrainingPreset current = leRobotTrainingPresetFromProfile(profile);
    for (const LeRobotTrainingPreset preset : kLeRobotTrainingPresets) {
        const bool custom = preset == LeRobotTrainingPreset::custom;
        // The custom entry is listed only while it describes the profile. It then shows the
        // profile's own step count, whereas a preset shows the count it would set for the current
        // policy type.
        if (custom && current != LeRobotTrainingPreset::custom)
            continue;
        const QString steps = QString::number(custom ? profile.trainingSteps() : stepsFor(preset, profile.policyType()));
        presets.append(QVariantMap{
            {QStringLiteral("value"), int(preset)},
            {QStringLiteral("label"), label(preset)},
            {QStringLiteral("detail"), custom ? steps + QStringLiteral(" 步")
                                              : description(preset) + QStringLiteral(" · ") + steps + QStringLiteral(" 步")}});
    }
    QVariantList policies;
    for (const LeRobotPolicyType policy : kLeRobotPolicyTypes)
        policies.append(QVariantMap{{QStringLiteral("value"), memberName(policy)}, {QStringLiteral("label"), label(policy)}});
    QVariantList devices;
    for (const LeRobotDeviceTarget device : kLeRobotDeviceTargets)
        devices.append(QVariantMap{
            {QStringLiteral("value"), memberName(device)},
            {QStringLiteral("label"), device == LeRobotDeviceTarget::automatic
                                          ? QStringLiteral("自动（") + resolvedDeviceLabel() + QStringLiteral("）")
                                          : label(device)}});
    const std::optional<LeRobotFailureHint> &hint = state_.task()->failureHint();
    view[QStringLiteral("presets")] = presets;
    view[QStringLiteral("preset")] = int(current);
    view[QStringLiteral("policies")] = policies;
    view[QStringLiteral("devices")] = devices;
    // Both failures can be answered by a value among the fields below: a smaller batch size or
    // another policy repository id.
    view[QStringLiteral("advancedOpen")] =
        hint && (hint->kind == LeRobotFailureKind::acceleratorOutOfMemory || hint->kind == LeRobotFailureKind::policyRepositoryMissing);
    view[QStringLiteral("fields")] = QVariantMap{
        {QStringLiteral("policyType"), memberName(profile.policyType())},
        {QStringLiteral("deviceTarget"), memberName(profile.deviceTarget())},
        {QStringLiteral("trainingSteps"), profile.trainingSteps()},
        {QStringLiteral("outputDirectory"), profile.outputDirectory()},
        {QStringLiteral("smolVlaBaseModel"), profile.smolVlaBaseModel()},
        {QStringLiteral("batchSize"), profile.batchSize()},
        {QStringLiteral("numWorkers"), profile.numWorkers()},
        {QStringLiteral("evalFrequency"), profile.evalFrequency()},
        {QStringLiteral("saveFrequency"), profile.saveFrequency()},
        {QStringLiteral("logFrequency"), profile.logFrequency()},
        {QStringLiteral("learningRate"), profile.learningRate()},
        {QStringLiteral("chunkSize"), profile.chunkSize()},
        {QStringLiteral("actionSteps"), profile.actionSteps()},
        {QStringLiteral("policyRepoId"), profile.policyRepoId()},
        {QStringLiteral("wandbEnabled"), profile.wandbEnabled()},
        {QStringLiteral("pushPolicyToHub"), profile.pushPolicyToHub()},
    };
}

// An unknown name gives no value and is ignored. The switch goes through copyWithPolicyDefaults,
// so the new policy starts from its own defaults and not from numbers tuned for the previous one.
void LeRobotTrainStep::choosePolicy(const QString &name)
{
    const std::optional<LeRobotPolicyType> policy = leRobotEnumNamed<LeRobotPolicyType>(name);
    if (!busy() && policy)
        state_.saveProfile(state_.profile().copyWithPolicyDefaults(*policy));
}

void LeRobotTrainStep::chooseDevice(const QString &name)
{
    const std::optional<LeRobotDeviceTarget> device = leRobotEnumNamed<LeRobotDeviceTarget>(name);
    if (!busy() && device)
        state_.saveProfile(state_.profile().copyWith({.deviceTarget = *device}));
}

void LeRobotTrainStep::choosePreset(int preset)
{
    if (busy() || preset < 0 || preset >= int(kLeRobotTrainingPresets.size()))
        return;
    // The argument is used as a position in the list, while addSettings hands out the enum's
    // integer as each option's value. The list therefore has to keep the enum's order, starting at
    // 0.
    state_.saveProfile(state_.profile().copyWithTrainingPreset(kLeRobotTrainingPresets[preset]));
}

void LeRobotTrainStep::switchToQuickExperience()
{
    if (!busy())
        state_.saveProfile(state_.profile().copyWithTrainingPreset(LeRobotTrainingPreset::quickExperience));
}

// Reapplies the defaults of the policy already chosen, so the policy type itself stays.
void LeRobotTrainStep::restoreRecommendedParameters()
{
    if (!busy())
        state_.saveProfile(state_.profile().copyWithPolicyDefaults(state_.profile().policyType()));
}

// Sets just the named field in the change and leaves the rest unset, so one edit does not disturb
// the others. An unknown name returns before anything is saved. No range is tested here;
// trainingIssue validates the saved profile.
void LeRobotTrainStep::setNumber(const QString &field, qint64 value)
{
    if (busy())
        return;
    LeRobotProfileChanges change;
    if (field == QLatin1String("trainingSteps"))
        change.trainingSteps = value;
    else if (field == QLatin1String("batchSize"))
        change.batchSize = value;
    else if (field == QLatin1String("numWorkers"))
        change.numWorkers = value;
    else if (field == QLatin1String("evalFrequency"))
        change.evalFrequency = value;
    else if (field == QLatin1String("saveFrequency"))
        change.saveFrequency = value;
    else if (field == QLatin1String("logFrequency"))
        change.logFrequency = value;
    else if (field == QLatin1String("chunkSize"))
        change.chunkSize = value;
    else if (field == QLatin1String("actionSteps"))
        change.actionSteps = value;
    else
        return;
    state_.saveProfile(state_.profile().copyWith(change));
}

// Works like setNumber for the fields held as text. The learning rate is among them, so no number
// is parsed here.
void LeRobotTrainStep::setText(const QString &field, const QString &text)
{
    if (busy())
        return;
    LeRobotProfileChanges change;
    if (field == QLatin1String("outputDirectory"))
        change.outputDirectory = text;
    else if (field == QLatin1String("smolVlaBaseModel"))
        change.smolVlaBaseModel = text;
    else if (field == QLatin1String("learningRate"))
        change.learningRate = text;
    else if (field == QLatin1String("policyRepoId"))
        change.policyRepoId = text;
    else
        return;
    state_.saveProfile(state_.profile().copyWith(change));
}

// Switching the upload off keeps the repository id, and an id already entered is not replaced when
// it is switched on. The suggestion may itself be empty, in which case canTrain stays false until
// a valid id is entered.
void LeRobotTrainStep::setFlag(const QString &field, bool on)
{
    if (busy())
        return;
    const LeRobotProfile &profile = state_.profile();
    if (field == QLatin1String("wandbEnabled"))
        state_.saveProfile(profile.copyWith({.wandbEnabled = on}));
    else if (field == QLatin1String("pushPolicyToHub"))
        // Turning the upload on offers a repository named after the dataset.
        state_.saveProfile(profile.copyWith(
            {.pushPolicyToHub = on,
             .policyRepoId = on && profile.policyRepoId().trimmed().isEmpty() ? leRobotSuggestedPolicyRepoId(profile)
                                                                              : profile.policyRepoId()}));
}

// Describes the remedies for a lack of accelerator memory, and gives an empty map for any other
// failure or none.
QVariantMap LeRobotTrainStep::memoryRepair() const
{
    const std::optional<LeRobotFailureHint> &hint = state_.task()->failureHint();
    if (!hint || hint->kind != LeRobotFailureKind::acceleratorOutOfMemory)
        return {};
    const LeRobotProfile &profile = state_.profile();
    const qint64 batch = profile.batchSize();
    const bool reducible = batch >= 2;
    // Halving rounds up: 8 becomes 4, 5 becomes 3 and 2 becomes 1. reduceBatchAfterMemoryFailure
    // uses the same formula, so change both together or the message will name a value that is not
    // the one applied.
    const qint64 reduced = (batch + 1) / 2;
    const bool smolVla = profile.policyType() == LeRobotPolicyType::smolVla;
    QString message;
    // From 2 upwards the halving is offered. At 1, SmolVLA users are pointed to ACT; for other
    // policies the hint's own guidance comes before the fixed text.
    if (reducible)
        message = QStringLiteral("当前 Batch Size 为 ") + QString::number(batch) + QStringLiteral("。降低到 ")
            + QString::number(reduced) + QStringLiteral(" 会减少显存占用，并从新的训练任务重新开始；已有数据不会改变。");
    else if (smolVla)
        message = QStringLiteral("Batch Size 已经是 1。SmolVLA 仍然超出当前设备能力，首次体验建议改用资源占用更低的 ACT。");
    else if (hint->guidance && !hint->guidance->trimmed().isEmpty())
        message = *hint->guidance;
    else
        message = QStringLiteral("Batch Size 已经是 1，请关闭占用显存的软件或更换显存更大的训练设备。");
    return {{QStringLiteral("title"), QStringLiteral("降低训练内存占用")},
            {QStringLiteral("message"), message},
            {QStringLiteral("batch"), batch},
            {QStringLiteral("reducedBatch"), reducible ? reduced : batch},
            {QStringLiteral("canReduce"), reducible},
            {QStringLiteral("canSwitch"), smolVla}};
}

QVariantMap LeRobotTrainStep::runCard() const
{
    const LeRobotProfile &profile = state_.profile();
    const std::optional<LeRobotTaskProgress> &progress = state_.task()->progress();
    const bool preparing = progress && progress->phase == LeRobotTaskPhase::preparingModel;
    const QString strategy = leRobotPolicyStrategyName(profile.policyType());
    const QString dataset = leRobotDatasetDisplayName(profile);
    // The task's own total wins; the profile's step count stands in until the task reports one.
    const QString total = leRobotFormatWholeNumber(progress && progress->total ? *progress->total : profile.trainingSteps());
    QString steps;
    // The cases are tested in this order because model preparation has no training steps to count,
    // so it shows the task's title even if a current value is present. Without a current value the
    // text depends on whether a task is active.
    if (preparing)
        steps = progress->title;
    else if (!progress || !progress->current)
        steps = (busy() ? QStringLiteral("正在准备 · ") : QStringLiteral("待启动 · ")) + total + QStringLiteral(" 步");
    else
        steps = (progress->phase == LeRobotTaskPhase::completed ? QStringLiteral("已完成") : QStringLiteral("运行中"))
            + QStringLiteral(" · ") + leRobotFormatWholeNumber(*progress->current) + QStringLiteral(" / ") + total
            + QStringLiteral(" 步");
    const bool configured = profile.hasDatasetConfig();
    // An unknown fraction is passed as an invalid QVariant, which QML sees as undefined, so it can
    // be told apart from a progress of 0.
    return {{QStringLiteral("title"), configured ? strategy + QStringLiteral(" · ") + dataset : QStringLiteral("未设置训练任务")},
            {QStringLiteral("line"), configured ? strategy + QStringLiteral(" · ") + dataset + QStringLiteral(" · ") + resolvedDeviceLabel()
                                                : strategy + QStringLiteral(" · 未选择训练数据 · ") + resolvedDeviceLabel()},
            {QStringLiteral("label"), preparing ? QStringLiteral("模型准备") : QStringLiteral("训练任务")},
            {QStringLiteral("steps"), steps},
            {QStringLiteral("fraction"), progress && progress->fraction() ? QVariant(*progress->fraction()) : QVariant()},
            {QStringLiteral("detail"), progress && progress->detail ? *progress->detail : QString()}};
}

// Only asks and changes nothing. The step may be missing, and the message then mentions a save
// point without a number. No member is used after the await, so checking whether this object still
// exists is left to the caller.
QCoro::Task<bool> LeRobotTrainStep::confirmRestart(std::optional<qint64> step)
{
    LeRobotSafetyDialog dialog;
    dialog.title = QStringLiteral("重新开始训练？");
    dialog.message = (step ? QStringLiteral("上次训练已保存到第 ") + leRobotFormatWholeNumber(*step) + QStringLiteral(" 步。")
                           : QStringLiteral("上次训练已有可恢复的保存点。"))
        + QStringLiteral(" 重新开始会创建一个新的训练任务；旧文件仍保留在本机，但 OrvexDeck 将不再自动继续它。");
    dialog.confirmKey = QStringLiteral("lerobot-training-restart-confirm");
    dialog.confirmLabel = QStringLiteral("重新开始");
    co_return co_await state_.safety()->ask(dialog);
}

// Tries the cheapest route first: files already present, then an inspection command, then a
// preparation the user has to agree to. False covers refusal, failure and a step that is gone.
// Both service paths must be set, which runTraining has tested before calling.
QCoro::Task<bool> LeRobotTrainStep::ensureSmolVlaModelPrepared()
{
    const LeRobotExperienceServices &services = state_.services();
    const LeRobotCommandBuilder commands(*services.runtimePaths, *services.workspacePaths);
    // A copy, so that the inspection, the storage check and the preparation all concern the same
    // model even if the profile changes during an await.
    const LeRobotProfile profile = state_.profile();
    if (commands.isSmolVlaModelPrepared(profile))
        co_return true;
    QPointer<LeRobotTrainStep> self(this);
    if (services.commandRunner) {
        try {
            auto inspecting = services.commandRunner->run(commands.inspectSmolVlaModel(profile));
            const LeRobotCommandResult result = co_await inspecting;
            // Returning before self is tested works because no member is touched on the way out;
            // the caller makes that test.
            if (result.exitCode == 0)
                co_return true;
        } catch (...) {
            // A model that cannot be inspected is prepared again below.
        }
    }
    // self comes first because state_ cannot be read once the object is destroyed. The later
    // checks keep this order.
    if (!self || state_.disposed())
        co_return false;
    LeRobotSafetyDialog dialog;
    dialog.title = QStringLiteral("准备 SmolVLA 基座模型");
    dialog.message = QStringLiteral("首次使用需要联网准备约 1 GB 模型文件。OrvexDeck 会自动校验并保存到自己的工作区，完成后无需再次下载，也不需要安装其它软件。");
    dialog.items = {{0xE089, QStringLiteral("由 OrvexDeck 自动管理"),
                     QStringLiteral("下载支持中断后继续；准备期间请保持网络连接和至少 2 GB 可用空间。")}};
    dialog.confirmKey = QStringLiteral("lerobot-model-prepare-confirm");
    dialog.confirmLabel = QStringLiteral("开始准备");
    dialog.managedAsset = true;
    auto asking = state_.safety()->ask(dialog);
    if (!co_await asking || !self || state_.disposed())
        co_return false;
    auto checking = ensureLeRobotStorageAvailable(state_, QStringLiteral("SmolVLA 模型准备"),
                                                  commands.resolveSmolVlaModelDirectory(profile), kModelStorageBytes);
    if (!co_await checking || !self || state_.disposed())
        co_return false;
    auto preparing = state_.task()->run(commands.prepareSmolVlaModel(profile));
    const std::optional<LeRobotCommandResult> result = co_await preparing;
    if (!self || state_.disposed() || !result || result->exitCode != 0)
        co_return false;
    // An exit code of 0 is not taken as proof. The model is checked again, this time for the
    // current profile, so a model source changed in the meantime does not pass unnoticed.
    if (commands.isSmolVlaModelPrepared(state_.profile()))
        co_return true;
    state_.task()->setStatus(QStringLiteral("模型准备命令已结束，但本地校验未通过。请重新准备完整模型。"), true);
    co_return false;
}

// Continues a resumable run unless restart is set, and otherwise trains into a new folder. Each
// refusal on the way returns before the training command is started.
QCoro::Task<> LeRobotTrainStep::runTraining(bool restart)
{
    if (busy())
        co_return;
    const LeRobotExperienceServices &services = state_.services();
    if (!services.runtimePaths || !services.workspacePaths)
        co_return;
    LeRobotTaskExecution *task = state_.task();
    // Has to precede trainingIssue, which relaxes the base model tests for a resumable run and
    // would otherwise judge by an old status.
    state_.refreshTrainingRecovery();
    if (const std::optional<QString> issue = trainingIssue()) {
        task->setStatus(*issue, true);
        co_return;
    }
    if (!ensureLeRobotDatasetAvailable(state_, QStringLiteral("训练")))
        co_return;
    QPointer<LeRobotTrainStep> self(this);
    // Copied, because the state's record may be refreshed during the awaits while the choice made
    // here must rest on one reading.
    const LeRobotTrainingRecovery recovery = state_.trainingRecovery();
    const bool resumable = recovery.status == LeRobotTrainingRecoveryStatus::resumable;
    // The question is asked only when there is a resumable run to give up.
    if (restart && resumable) {
        auto confirming = confirmRestart(recovery.step);
        if (!co_await confirming || !self || state_.disposed())
            co_return;
    }
    // Resuming also needs the run's folder and its saved configuration; if either is missing, a
    // new run is started.
    const bool resume = !restart && resumable && recovery.trainingDirectory && recovery.configPath;
    const LeRobotCommandBuilder commands(*services.runtimePaths, *services.workspacePaths,
                                         state_.runtimeGate() ? std::optional(state_.runtimeGate()->trainingDevice())
                                                              : std::nullopt);
    QString runDirectory;
    LeRobotCommandSpec spec;
    if (resume) {
        runDirectory = *recovery.trainingDirectory;
        auto checking = ensureLeRobotStorageAvailable(state_, QStringLiteral("继续训练"), runDirectory,
                                                      kTrainingStorageBytes);
        if (!co_await checking || !self || state_.disposed())
            co_return;
        // The command is given the saved configuration's path and not the profile, so later edits
        // to the training settings are not passed along here.
        spec = commands.resumeTraining(*recovery.configPath);
    } else {
        const std::optional<QString> directory =
            leRobotNextTrainingOutputDirectory(state_.profile().outputDirectory(), *services.workspacePaths);
        if (!directory) {
            task->setStatus(QStringLiteral("无法读取训练结果保存位置。请确认磁盘已连接且当前用户有访问权限。"), true);
            co_return;
        }
        // The resolved path serves the storage check and the search for the policy afterwards. The
        // profile and the command get the folder as it was returned.
        runDirectory = services.workspacePaths->resolvePath(*directory);
        auto checking = ensureLeRobotStorageAvailable(state_, QStringLiteral("策略训练"), runDirectory,
                                                      kTrainingStorageBytes);
        if (!co_await checking || !self || state_.disposed())
            co_return;
        // Done before the folder is recorded in the profile: the user may decline the preparation,
        // and the record would then point to a run that never started.
        if (state_.profile().policyType() == LeRobotPolicyType::smolVla) {
            auto preparing = ensureSmolVlaModelPrepared();
            if (!co_await preparing || !self || state_.disposed())
                co_return;
        }
        // The run's folder is on disk before the run, so a crash mid-run stays resumable.
        const LeRobotProfile previous = state_.profile();
        const LeRobotProfile marked = previous.copyWith({.activeTrainingDirectory = *directory});
        state_.saveProfile(marked, false);
        auto persisting = state_.tryPersistProfile(marked);
        const bool saved = co_await persisting;
        if (!self || state_.disposed())
            co_return;
        // If the record could not be persisted, the run does not start and the earlier profile is
        // put back.
        if (!saved) {
            state_.saveProfile(previous, false);
            co_return;
        }
        // The new folder is set only in the copy handed to the command. The saved outputDirectory
        // stays the base from which the next run's folder is derived.
        spec = commands.train(state_.profile().copyWith({.outputDirectory = *directory}));
    }

    auto running = task->run(spec);
    const std::optional<LeRobotCommandResult> result = co_await running;
    if (!self || state_.disposed())
        co_return;
    // The run may have produced checkpoints since the last reading, and the message after a stop
    // depends on the fresh status.
    state_.refreshTrainingRecovery();
    const QString directory = leRobotTrimTrailingSeparators(runDirectory);
    if (result && result->exitCode == 0) {
        const std::optional<QString> policy = leRobotFindTrainedPolicyPath(directory);
        // An exit code of 0 without a usable policy is reported as an error. The profile is left
        // alone, so activeTrainingDirectory still names this run.
        if (!policy) {
            task->setStatus(QStringLiteral("训练进程已结束，但没有找到可运行的训练结果。完整结果至少包含 config.json 和 model.safetensors，请查看详细信息后重试训练。"),
                            true);
            task->appendLogLine(QStringLiteral("未在训练输出目录中找到完整的 pretrained_model：") + directory);
            co_return;
        }
        // Selecting the policy and clearing the active folder happen in one save, so the finished
        // run is not left marked as active.
        state_.saveProfile(state_.profile().copyWith({.activeTrainingDirectory = QString(), .policyPath = *policy}));
        task->setStatus(QStringLiteral("策略训练已完成，已自动选择最后检查点。"), false);
        task->appendLogLine(QStringLiteral("策略路径已更新：") + *policy);
        co_return;
    }
    // A stop is recognised by this exact text, so it has to match what the task sets and must be
    // read before the status is replaced below.
    const bool stoppedByUser = task->statusMessage() == QStringLiteral("任务已停止。");
    const bool hubFailure = isHubFailure(task->failureHint());
    // After a stop the selected policy stays as it was; after any other failure a policy found in
    // the run's folder is selected.
    const std::optional<QString> kept =
        stoppedByUser ? std::nullopt : preserveLocalPolicyAfterFailedTraining(directory, hubFailure);
    // The explanation is appended, so the account of the hub failure stays in view beside the news
    // that the local result can be used.
    if (hubFailure && kept) {
        task->appendFailureRecoveryDetail(
            QStringLiteral("云端同步未完成，但训练结果已完整保存在本机，可以直接前往“运行”继续体验。"));
        co_return;
    }
    if (stoppedByUser) {
        const LeRobotTrainingRecovery &after = state_.trainingRecovery();
        if (after.status == LeRobotTrainingRecoveryStatus::resumable)
            task->setStatus(after.step ? QStringLiteral("训练已停止，已保存到第 ") + leRobotFormatWholeNumber(*after.step)
                                             + QStringLiteral(" 步。下次可以从这里继续。")
                                       : QStringLiteral("训练已停止，最近的进度已经保存。下次可以从保存点继续。"),
                            false);
        else
            task->setStatus(QStringLiteral("训练已停止，但尚未生成第一个可恢复检查点。下次需要重新开始训练。"), false);
    }
    // After a stop kept is empty, so this text is not added to the stop messages above.
    if (kept)
        task->appendFailureRecoveryDetail(
            QStringLiteral("训练未正常结束，但已保留最近的可运行检查点。可以先前往“运行”验证效果，或按上方建议恢复训练。"));
}

// Selects the policy found in the run's folder and returns its path, or returns none and leaves
// the profile untouched. The search can succeed for an interrupted run too, if it left a usable
// checkpoint.
std::optional<QString> LeRobotTrainStep::preserveLocalPolicyAfterFailedTraining(const QString &directory, bool hubFailure)
{
    const QString stripped = leRobotTrimTrailingSeparators(directory);
    const std::optional<QString> policy = leRobotFindTrainedPolicyPath(stripped);
    if (!policy)
        return std::nullopt;
    LeRobotProfile next = state_.profile().copyWith({.policyPath = *policy});
    // After a hub failure the local result counts as complete, so the run is no longer marked
    // active. After other failures the mark stays, which keeps the run available for resuming.
    if (hubFailure)
        next = next.copyWith({.activeTrainingDirectory = QString()});
    state_.saveProfile(next);
    return policy;
}

// Clearing the hint is what empties the repair entry, since memoryRepair returns nothing without
// one. Progress goes as well, so the run card falls back to its waiting text.
void LeRobotTrainStep::completeFailureRecovery(const QString &message)
{
    if (state_.disposed())
        return;
    LeRobotTaskExecution *task = state_.task();
    task->setFailureHint(std::nullopt);
    task->clearProgress();
    task->setStatus(message, false);
}

void LeRobotTrainStep::reduceBatchAfterMemoryFailure()
{
    const qint64 old = state_.profile().batchSize();
    // At 1 there is nothing left to halve, and a running task must not have its profile changed.
    if (busy() || old <= 1)
        return;
    const qint64 reduced = (old + 1) / 2;
    state_.saveProfile(state_.profile().copyWith({.batchSize = reduced}));
    completeFailureRecovery(QStringLiteral("已将 Batch Size 从 ") + QString::number(old) + QStringLiteral(" 降低到 ")
                            + QString::number(reduced)
                            + QStringLiteral("。再次开始训练时会创建新的训练任务，已有示范数据不会改变。"));
}

void LeRobotTrainStep::switchToActAfterMemoryFailure()
{
    if (busy() || state_.profile().policyType() == LeRobotPolicyType::act)
        return;
    // Saved before the hint is cleared, so the failure is only marked as dealt with once the
    // profile holds the new policy's defaults.
    state_.saveProfile(state_.profile().copyWithPolicyDefaults(LeRobotPolicyType::act));
    completeFailureRecovery(QStringLiteral("已改用 ACT 推荐参数。ACT 占用更少训练资源，可以直接重新开始首轮训练。"));
}
