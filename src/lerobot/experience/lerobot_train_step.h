#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class LeRobotProfile;

class LeRobotExperienceState;

// Whether a policy path names a Hub repository rather than a folder on this computer.
bool isLeRobotRemotePolicyReference(const QString &text);
// The policy repository offered for an upload: the dataset's owner, its slug and the
// policy ("owner/demo-act"); empty unless the dataset is an "owner/name" on the Hub.
QString leRobotSuggestedPolicyRepoId(const LeRobotProfile &profile);

// The step "训练" and the train page: on which device training runs and whether it may
// start, a fresh run in its own output folder or the last run resumed from its
// checkpoint, the SmolVLA base model prepared first, the trained policy found and kept
// (also after a failure), and the one-click repairs of an out-of-memory failure.
class LeRobotTrainStep : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(QVariantMap view READ view NOTIFY changed)

public:
    explicit LeRobotTrainStep(LeRobotExperienceState &state, QObject *parent = nullptr);

    // "cuda", "mps" or "cpu": what the run uses and the estimates assume.
    QString resolvedDevice() const;
    QString resolvedDeviceLabel() const;
    // The first reason training cannot start; advice when it can.
    std::optional<QString> trainingIssue() const;
    std::optional<QString> trainingWarning() const;
    bool canTrain() const;
    // Why the saved policy cannot be run; a Hub reference is not inspected.
    std::optional<QString> policyIssue() const;
    bool busy() const;

    // deviceLabel, issue, warning, parameterIssue, quickOffered, guidance {title, message,
    // longRun}, canTrain, busy, recovery {status, step}, startLabel, policyReady,
    // saveFrequency, smolVla, presetLabel, datasetConfigured, datasetReady, memory {title,
    // message, batch, reducedBatch, canReduce, canSwitch}, run {…}, hub {title, text, tone,
    // login}, hubRecovery {title, message, offersLogin, offersPrimary, kind}, status, error.
    QVariantMap view() const;

    QCoro::Task<> runTraining(bool restart = false);
    Q_INVOKABLE void start() { runTraining(false); }
    Q_INVOKABLE void restart() { runTraining(true); }

    // The out-of-memory repairs: halve the batch (rounding up), or ACT's parameters.
    Q_INVOKABLE void reduceBatchAfterMemoryFailure();
    Q_INVOKABLE void switchToActAfterMemoryFailure();

    // The step's settings: policy and device by member name, preset by its index, the
    // recommended parameters of the policy, numbers, texts and switches by field name.
    Q_INVOKABLE void choosePolicy(const QString &name);
    Q_INVOKABLE void chooseDevice(const QString &name);
    Q_INVOKABLE void choosePreset(int preset);
    Q_INVOKABLE void restoreRecommendedParameters();
    // "切换为快速体验": the quick preset's step count for the current policy.
    Q_INVOKABLE void switchToQuickExperience();
    Q_INVOKABLE void setNumber(const QString &field, qint64 value);
    Q_INVOKABLE void setText(const QString &field, const QString &text);
    Q_INVOKABLE void setFlag(const QString &field, bool on);
    // The Hugging Face login with the token the login dialog returned.
    Q_INVOKABLE void login(const QString &token);

    // The SmolVLA base model on disk: inspected silently, else prepared after a question
    // and a free-space check. Whether it is ready.
    QCoro::Task<bool> ensureSmolVlaModelPrepared();

    // The policy folder a failed run left, saved when complete; a Hub failure also ends
    // the run's resumability since training itself finished.
    std::optional<QString> preserveLocalPolicyAfterFailedTraining(const QString &directory, bool hubFailure);

Q_SIGNALS:
    void changed();

private:
    // The out-of-memory card: empty without that failure.
    QVariantMap memoryRepair() const;
    // The page's run card: title, line, label, steps, fraction, detail.
    QVariantMap runCard() const;
    // The Hub rows: hub while the upload is on, hubRecovery after a Hub failure.
    void addHub(QVariantMap &view) const;
    // The settings the step shows: fields, policies, devices, presets, preset, advancedOpen.
    void addSettings(QVariantMap &view) const;
    QCoro::Task<bool> confirmRestart(std::optional<qint64> step);
    void completeFailureRecovery(const QString &message);

    LeRobotExperienceState &state_;
};
