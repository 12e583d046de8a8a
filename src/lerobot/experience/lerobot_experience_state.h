#pragma once

#include "lerobot/experience/lerobot_arm_steps.h"
#include "lerobot/experience/lerobot_camera_step_state.h"
#include "lerobot/experience/lerobot_dataset_step.h"
#include "lerobot/experience/lerobot_evaluate_step.h"
#include "lerobot/experience/lerobot_experience_services.h"
#include "lerobot/experience/lerobot_record_step.h"
#include "lerobot/experience/lerobot_runtime_gate.h"
#include "lerobot/experience/lerobot_train_step.h"
#include "lerobot/experience/lerobot_safety_confirmation.h"
#include "lerobot/experience/lerobot_task_execution.h"
#include "lerobot/experience/lerobot_teleoperation_checks.h"
#include "lerobot/experience/lerobot_workflow_steps.h"
#include "lerobot/profile/lerobot_profile.h"
#include "lerobot/workflow/lerobot_training_recovery.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

// The controller of the LeRobot screen: owns the engine services, holds the current
// profile, runs the three start-up operations (runtime inspection, port listing, profile
// loading), decides where a loaded profile resumes, chooses what the workbench shows and
// is the one place through which the profile changes. The views only draw it.
class LeRobotExperienceState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(LeRobotExperienceSetup *setup READ setup WRITE setSetup NOTIFY startedChanged)
    Q_PROPERTY(LeRobotRuntimeGate *runtimeGate READ runtimeGate NOTIFY startedChanged)
    Q_PROPERTY(QString content READ content NOTIFY changed)
    Q_PROPERTY(QString contentKey READ contentKey NOTIFY changed)
    Q_PROPERTY(bool profileLoaded READ profileLoaded NOTIFY changed)
    Q_PROPERTY(bool runtimeChecked READ runtimeChecked NOTIFY changed)
    Q_PROPERTY(bool portsListed READ portsListed NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool rebuilding READ rebuilding NOTIFY changed)
    Q_PROPERTY(QString section READ section NOTIFY changed)
    Q_PROPERTY(int sectionIndex READ sectionIndex NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)
    Q_PROPERTY(int activeStepIndex READ activeStepIndex NOTIFY changed)
    Q_PROPERTY(QString activeStepId READ activeStepId NOTIFY changed)
    Q_PROPERTY(QString activeStepTitle READ activeStepTitle NOTIFY changed)
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY changed)
    Q_PROPERTY(QString guidanceNotice READ guidanceNotice NOTIFY changed)
    Q_PROPERTY(LeRobotTaskExecution *task READ task CONSTANT)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY feedbackChanged)
    Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY feedbackChanged)
    Q_PROPERTY(QStringList logLines READ logLines NOTIFY feedbackChanged)
    Q_PROPERTY(QVariantMap portsStep READ portsStep NOTIFY changed)
    Q_PROPERTY(LeRobotCameraStepState *cameraStep READ cameraStep CONSTANT)
    Q_PROPERTY(QVariantMap overview READ overview NOTIFY changed)
    Q_PROPERTY(QString backLabel READ backLabel NOTIFY changed)
    Q_PROPERTY(QString continueLabel READ continueLabel NOTIFY changed)
    Q_PROPERTY(bool pairingConfirmed READ pairingConfirmed NOTIFY changed)
    Q_PROPERTY(bool taskActive READ taskActive NOTIFY changed)
    Q_PROPERTY(int evaluationRunCount READ evaluationRunCount NOTIFY changed)
    Q_PROPERTY(LeRobotSafetyConfirmation *safety READ safety CONSTANT)
    Q_PROPERTY(LeRobotMotorStep *motorStep READ motorStep CONSTANT)
    Q_PROPERTY(LeRobotCalibrationStep *calibrationStep READ calibrationStep CONSTANT)
    Q_PROPERTY(LeRobotTeleoperationStep *teleopStep READ teleopStep CONSTANT)
    Q_PROPERTY(LeRobotRecordStep *recordStep READ recordStep CONSTANT)
    Q_PROPERTY(LeRobotDatasetStep *datasetStep READ datasetStep CONSTANT)
    Q_PROPERTY(LeRobotTrainStep *trainStep READ trainStep CONSTANT)
    Q_PROPERTY(LeRobotEvaluateStep *evaluateStep READ evaluateStep CONSTANT)

public:
    explicit LeRobotExperienceState(QObject *parent = nullptr);
    ~LeRobotExperienceState() override;

    void classBegin() override {}
    void componentComplete() override;

    LeRobotExperienceSetup *setup() const { return setup_; }
    void setSetup(LeRobotExperienceSetup *setup);
    // Creates the services and starts the three start-up operations; once.
    void start();
    // Cancels an installation in progress; later results are dropped.
    Q_INVOKABLE void dispose();
    bool disposed() const { return disposed_; }

    LeRobotRuntimeGate *runtimeGate() const { return gate_; }
    // The runtime reports a Hugging Face login (false before its first report).
    bool hubAuthenticated() const { return gate_ && gate_->hubAuthenticated(); }
    const LeRobotExperienceServices &services() const { return services_; }

    // "recovery", "loading", "runtime", "dashboard", "detail" or "section".
    QString content() const;
    QString contentKey() const;
    bool profileLoaded() const { return !profileLoading_; }
    bool runtimeChecked() const { return gate_ && gate_->checked(); }
    bool portsListed() const { return portsListed_; }
    QString loadError() const { return loadError_.value_or(QString()); }
    bool rebuilding() const { return rebuilding_; }
    LeRobotWorkspaceSection selectedSection() const { return section_; }
    QString section() const { return leRobotSectionInfo(section_).name; }
    int sectionIndex() const { return int(section_); }
    QVariantList sections() const;
    int activeStepIndex() const { return activeStep_; }
    QString activeStepId() const;
    QString activeStepTitle() const;
    QString sectionTitle() const { return leRobotSectionInfo(section_).label; }
    QString guidanceNotice() const { return guidanceNotice_.value_or(QString()); }
    const std::optional<int> &pendingResumeStepIndex() const { return pendingResumeStep_; }
    LeRobotTaskExecution *task() const { return task_; }
    QString statusMessage() const { return task_->statusMessage(); }
    bool statusIsError() const { return task_->statusIsError(); }
    QStringList logLines() const { return task_->logLines(); }
    QVariantMap overview() const;
    QString backLabel() const;
    QString continueLabel() const;
    bool pairingConfirmed() const { return profile_.devicePairingConfirmed(); }
    bool taskActive() const { return task_->active(); }
    int evaluationRunCount() const { return evaluationRunCount_; }
    void setEvaluationRunCount(int count);

    const LeRobotProfile &profile() const { return profile_; }
    const QList<SerialPortInfo> &ports() const { return ports_; }
    const LeRobotTrainingRecovery &trainingRecovery() const { return trainingRecovery_; }
    // Reads the active training folder again (a run started or ended).
    void refreshTrainingRecovery();
    bool selectedPortsAvailable() const;
    bool selectedPortIdentityIssue() const;
    bool configurationReady() const;
    bool canContinueFromActiveConfigurationStep() const;

    // The one way a step replaces the profile; persisting runs in the background.
    void saveProfile(const LeRobotProfile &next, bool persist = true);
    QCoro::Task<bool> tryPersistProfile(LeRobotProfile profile);

    // Navigation.
    Q_INVOKABLE void selectSection(int index);
    void selectWorkspaceSection(LeRobotWorkspaceSection section);
    // A page's parameters: the step (by index) in the configuration section, with the way
    // back to the page. The plain form clears the page's task feedback; the recovery form
    // keeps the failure and its card beside the parameters. Nothing while a task runs.
    void openWorkflowParameters(int stepIndex, LeRobotWorkspaceSection returnSection, bool recovery);
    // The same from QML, the section by its position in the sidebar.
    Q_INVOKABLE void openParameters(int stepIndex, int returnSectionIndex);
    Q_INVOKABLE void openParametersForRecovery(int stepIndex, int returnSectionIndex);
    // The recovery form from inside the parameters themselves: the way back stays the one
    // they were opened with, else the fallback section.
    Q_INVOKABLE void openParametersForRecoveryKeepingReturn(int stepIndex, int fallbackSectionIndex);
    Q_INVOKABLE void selectConfigurationTask(int index);
    Q_INVOKABLE void selectConfigStep(int index, const QString &guidanceNotice = QString());
    Q_INVOKABLE void openNextIncompleteConfiguration();
    Q_INVOKABLE void showConfigOverview();
    Q_INVOKABLE void continueFromConfigurationStep();
    // The dashboard's progress card: the record section when all is configured.
    Q_INVOKABLE void dashboardPrimaryAction();

    // Profile recovery and reset; the views ask for confirmation first.
    Q_INVOKABLE void retryProfileLoad();
    Q_INVOKABLE void rebuildProfileAfterLoadFailure();
    Q_INVOKABLE void resetProfile();
    Q_INVOKABLE bool canRecoverProfile() const { return profileLoading_ == false && !rebuilding_; }

    Q_INVOKABLE void confirmDevicePairing();
    // Leaves the experience unless a task is active (exitRequested).
    Q_INVOKABLE void returnToSelection();

    // The number of runs recorded in the evaluation dataset (0 unless it is complete).
    int inspectEvaluationRunCount(const LeRobotProfile &profile) const;
    // A running command's id as the task execution sets it; used by the save guard.
    void setRunningCommandId(std::optional<QString> id) { task_->setRunningCommandId(std::move(id)); }

    // A failed task's recovery opens a configuration step and stores it as the last one.
    void navigateToRecoveryStep(int stepIndex);

    // ---- serial ports
    // One listing: reconciles the profile and settles a pending resume; none when the
    // service failed (then no ports are listed).
    QCoro::Task<std::optional<QList<SerialPortInfo>>> loadPorts();
    // The ports step's refresh, or the serial recovery's rescan after a serial failure.
    Q_INVOKABLE void refreshPorts();
    // Identifies the leader's (true) or the follower's port with the runtime's finder.
    QCoro::Task<> findPort(bool leader);
    Q_INVOKABLE void identifyPort(bool leader) { findPort(leader); }
    // The pre-flight check of every task that moves an arm: the requested arms bound and
    // none of them another board than the one saved.
    QCoro::Task<bool> ensurePortsConnected(bool follower, bool leader);
    Q_INVOKABLE void choosePort(bool leader, const QString &name);
    // The follower's robot id (leader false) or the leader's teleoperator id.
    Q_INVOKABLE void setArmId(bool leader, const QString &id);
    QString selectedPortsUnavailableMessage() const;
    QVariantMap portsStep() const;

    // ---- cameras
    LeRobotCameraStepState *cameraStep() const { return cameraStep_; }

    // The teleoperation checks ticked in the current run; ticks count only while a
    // teleoperation runs.
    const LeRobotTeleoperationChecks &teleopChecks() const { return teleopChecks_; }
    void setTeleoperationCheck(LeRobotTeleoperationCheck check, bool ticked);
    void clearTeleoperationChecks();

    // The safety confirmations and the arm steps (motors, calibration, teleoperation).
    LeRobotSafetyConfirmation *safety() const { return safety_; }
    LeRobotMotorStep *motorStep() const { return armSteps_.motors; }
    LeRobotCalibrationStep *calibrationStep() const { return armSteps_.calibration; }
    LeRobotTeleoperationStep *teleopStep() const { return armSteps_.teleoperation; }
    // The recording and the record page.
    LeRobotRecordStep *recordStep() const { return recordStep_; }
    // The dataset section: verification and the Hub upload.
    LeRobotDatasetStep *datasetStep() const { return datasetStep_; }
    // The training and the train page.
    LeRobotTrainStep *trainStep() const { return trainStep_; }
    // Replay and the policy run, and the run page.
    LeRobotEvaluateStep *evaluateStep() const { return evaluateStep_; }

Q_SIGNALS:
    void startedChanged();
    void changed();
    // The task's status line or log changed.
    void feedbackChanged();
    void exitRequested();

private:
    QCoro::Task<> loadProfile();
    QCoro::Task<> persistProfile(LeRobotProfile profile);
    QCoro::Task<> rebuildProfile();
    void applyLoadedProfile(LeRobotProfile profile);
    void applyDecision(const LeRobotResumeDecision &decision);
    std::optional<bool> portsAvailableFor(const LeRobotProfile &profile) const;
    void setStatus(const QString &text, bool error, bool log = true) { task_->setStatus(text, error, log); }
    // The ports that can be an arm; none when the service failed.
    QCoro::Task<std::optional<QList<SerialPortInfo>>> listArmPorts();
    void applyPortListing(const QList<SerialPortInfo> &ports, bool failed);
    void clearTaskFeedbackForNavigation();
    void saveLastStep(const QString &stepId);

    QPointer<LeRobotExperienceSetup> setup_;
    bool started_ = false;
    bool disposed_ = false;
    LeRobotExperienceServices services_;
    LeRobotRuntimeGate *gate_ = nullptr;

    LeRobotProfile profile_;
    bool profileLoading_ = true;
    std::optional<QString> loadError_;
    bool rebuilding_ = false;
    std::optional<QString> guidanceNotice_;
    std::optional<int> pendingResumeStep_;
    LeRobotTrainingRecovery trainingRecovery_;
    int evaluationRunCount_ = 0;

    QList<SerialPortInfo> ports_;
    bool portsListed_ = false;
    bool portListingFailed_ = false;

    LeRobotTaskExecution *task_ = nullptr;
    LeRobotCameraStepState *cameraStep_ = nullptr;
    LeRobotTeleoperationChecks teleopChecks_;
    LeRobotSafetyConfirmation *safety_ = nullptr;
    LeRobotArmSteps armSteps_;
    LeRobotRecordStep *recordStep_ = nullptr;
    LeRobotDatasetStep *datasetStep_ = nullptr;
    LeRobotTrainStep *trainStep_ = nullptr;
    LeRobotEvaluateStep *evaluateStep_ = nullptr;

    LeRobotWorkspaceSection section_ = LeRobotWorkspaceSection::config;
    int activeStep_ = -1;
    std::optional<LeRobotWorkspaceSection> returnSection_;
};
