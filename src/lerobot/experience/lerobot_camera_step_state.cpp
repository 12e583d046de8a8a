/*
 * Carries out the camera step's actions against the shared experience state. The profile there
 * holds the assignment and its confirmation, while this object keeps only the cameras of the last
 * successful scan; view() joins the two on each read. Scanning and the pre-flight check are
 * coroutines, so both test after waiting that this object still exists. Results reach the user
 * through the state's task, as status text, log lines and a failure hint that recovery() turns
 * into a card.
 */
#include "lerobot/experience/lerobot_camera_step_state.h"

#include "lerobot/commands/lerobot_command_builder.h"
#include "lerobot/devices/system_lerobot_camera_validator.h"
#include "lerobot/experience/lerobot_camera_step_view.h"
#include "lerobot/experience/lerobot_experience_state.h"

#include <QPointer>

namespace {

bool isCameraFailure(const std::optional<LeRobotFailureHint> &hint)
{
    return hint
        && (hint->kind == LeRobotFailureKind::cameraPermission || hint->kind == LeRobotFailureKind::cameraUnavailable);
}

} // namespace

LeRobotCameraStepState::LeRobotCameraStepState(LeRobotExperienceState &state, QObject *parent)
    : QObject(parent), state_(state)
{
    // view() and recovery() are computed from the state and its task, so both of the state's
    // signals are passed on as this object's own; otherwise bindings would keep old values.
    connect(&state_, &LeRobotExperienceState::changed, this, &LeRobotCameraStepState::changed);
    connect(&state_, &LeRobotExperienceState::feedbackChanged, this, &LeRobotCameraStepState::changed);
}

QVariantMap LeRobotCameraStepState::view() const
{
    LeRobotCameraStepInputs inputs;
    inputs.profile = state_.profile();
    inputs.discovered = discovered_;
    // Without a runtime gate the interpreter stays unset, and the view then carries an empty
    // string for it.
    if (state_.runtimeGate())
        inputs.previewInterpreter = state_.runtimeGate()->previewPython();
    inputs.busy = state_.taskActive();
    return leRobotCameraStepView(inputs);
}

std::optional<LeRobotPermissionGuidance> LeRobotCameraStepState::recoveryGuidance() const
{
    const std::optional<LeRobotFailureHint> &hint = state_.task()->failureHint();
    // Failures of other kinds belong to other steps and give no camera card.
    if (!isCameraFailure(hint))
        return std::nullopt;
    const LeRobotHostPlatform platform = state_.task()->permissionPlatform();
    return hint->kind == LeRobotFailureKind::cameraPermission ? cameraPermissionGuidance(platform)
                                                               : cameraUnavailableGuidance(platform);
}

QVariantMap LeRobotCameraStepState::recovery() const
{
    return leRobotRecoveryCard(recoveryGuidance());
}

void LeRobotCameraStepState::openRecoverySettings()
{
    // The guidance is worked out again at the click, so nothing happens if the failure has gone
    // since the card was drawn.
    if (const std::optional<LeRobotPermissionGuidance> guidance = recoveryGuidance())
        state_.task()->openRecoverySettings(*guidance);
}

QCoro::Task<> LeRobotCameraStepState::scanCameras()
{
    const LeRobotExperienceServices &services = state_.services();
    if (!services.runtimePaths || !services.workspacePaths)
        co_return;
    // The object may be destroyed while the scan runs. self is therefore tested first after the
    // wait, before state_ or another member is touched.
    QPointer<LeRobotCameraStepState> self(this);
    const LeRobotCommandBuilder commands(*services.runtimePaths, *services.workspacePaths);
    auto running = state_.task()->run(commands.scanCameras());
    const std::optional<LeRobotCommandResult> result = co_await running;
    // A scan without a result or with a non-zero exit code leaves the profile and the earlier
    // cameras as they were.
    if (!self || !result || result->exitCode != 0)
        co_return;
    const QList<LeRobotDiscoveredCamera> parsed = parseLeRobotFindCamerasOutput(result->standardOutput());
    const QList<LeRobotCameraConfig> configs = discoveredCamerasToConfigs(parsed);
    LeRobotTaskExecution *task = state_.task();
    // A scan can succeed and still find nothing usable. The saved assignment survives that, and
    // the hint set here is what makes recoveryGuidance() offer the card for an unavailable camera.
    if (configs.isEmpty()) {
        task->setFailureHint(LeRobotFailureHint{QStringLiteral("未探测到 OpenCV 相机。"), std::nullopt,
                                                LeRobotFailureKind::cameraUnavailable});
        task->setStatus(QStringLiteral("未探测到 OpenCV 相机，请检查连接和系统相机权限后重试。"), true);
        co_return;
    }
    // New cameras make earlier checks worthless, so the user's confirmation and the verified
    // teleoperation are withdrawn in the same save.
    state_.saveProfile(state_.profile().copyWith({.cameras = configs, .camerasConfigured = false, .teleopVerified = false}));
    discovered_ = parsed;
    QStringList written;
    // Builds the log text from name and index: a camera named front at index 0 becomes "front=0".
    for (const LeRobotCameraConfig &config : configs)
        written.append(config.name + u'=' + config.indexOrPath);
    task->setStatus(QStringLiteral("已探测到 %1 路相机。请逐路预览并确认用途。").arg(configs.size()), false, false);
    task->appendLogLine(QStringLiteral("相机配置已更新：") + written.join(QStringLiteral("，")));
    // discovered_ is held here and not in the profile, so its change needs its own signal after
    // the assignment above.
    Q_EMIT changed();
}

void LeRobotCameraStepState::assignRole(const QString &id, const QString &role)
{
    if (state_.taskActive())
        return;
    // A role string that is not recognised counts as unused and so takes the camera's role away.
    const LeRobotCameraRole chosen = role == QLatin1String("environment") ? LeRobotCameraRole::environment
                                     : role == QLatin1String("follower")  ? LeRobotCameraRole::follower
                                                                          : LeRobotCameraRole::unused;
    const LeRobotProfile &profile = state_.profile();
    // The merged list is passed rather than discovered_ alone, so a camera known only from the
    // profile keeps its size and frame rate. The id is trimmed because it is compared with trimmed
    // paths.
    state_.saveProfile(
        assignLeRobotCameraRole(profile, leRobotCameraStepCameras(profile, discovered_), id.trimmed(), chosen));
}

void LeRobotCameraStepState::confirm()
{
    const LeRobotProfile &profile = state_.profile();
    // Confirmation needs an environment camera and no active task; a second confirmation returns
    // without saving again.
    if (state_.taskActive() || !profile.hasEnvironmentCamera() || profile.hasConfiguredCameras())
        return;
    state_.saveProfile(profile.copyWith({.camerasConfigured = true}));
}

// Returns true only if the validator accepts the enabled cameras. Missing paths or a destroyed
// object give false with no message, while a failed validation puts its message into the task
// status.
QCoro::Task<bool> LeRobotCameraStepState::ensureCamerasConnected()
{
    const LeRobotExperienceServices &services = state_.services();
    if (!services.runtimePaths || !services.workspacePaths)
        co_return false;
    QPointer<LeRobotCameraStepState> self(this);
    SystemLeRobotCameraValidator validator(LeRobotCommandBuilder(*services.runtimePaths, *services.workspacePaths));
    auto validating = validator.validate(state_.profile().enabledCameras());
    const LeRobotCameraValidationResult result = co_await validating;
    if (!self)
        co_return false;
    if (!result.ok) {
        // Only a setup problem sends the user back to confirm the cameras; after another failure
        // the assignment stays confirmed and the caller can simply try again.
        if (result.setupProblem)
            state_.saveProfile(state_.profile().copyWith({.camerasConfigured = false, .teleopVerified = false}));
        state_.task()->setStatus(result.message, true);
        co_return false;
    }
    state_.task()->appendLogLine(result.message);
    co_return true;
}
