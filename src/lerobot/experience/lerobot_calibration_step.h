#pragma once

#include "lerobot/output/lerobot_prompt_hint.h"
#include "lerobot/profile/lerobot_profile.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class LeRobotExperienceState;
struct LeRobotArmStepInputs;

// The calibration guide: which arm it speaks of ("从臂", "主臂" or both), the pictures
// and the three rows with the current one. runningCommandId: the running task's id.
QVariantMap leRobotCalibrationGuide(const LeRobotProfile &profile, const std::optional<QString> &runningCommandId,
                                    std::optional<LeRobotPromptKind> promptKind);

// The command step's inputs with "recovery" (the calibration recovery card), "guide"
// (leRobotCalibrationGuide) and "jointLimits" (the panel: text, the five field values,
// buttonEnabled).
QVariantMap leRobotCalibrationStepView(const LeRobotArmStepInputs &inputs);

// The step "校准验证": each arm calibrated by the runtime's tool, follower first, its file
// checked before the arm counts as calibrated; and the joint-limit sampling.
class LeRobotCalibrationStep : public QObject {
    Q_OBJECT
    // Only reached through the state; the view of the same name is the QML type.
    QML_ANONYMOUS

    // leRobotCalibrationStepView of the screen.
    Q_PROPERTY(QVariantMap view READ view NOTIFY changed)

public:
    LeRobotCalibrationStep(LeRobotExperienceState &state, QObject *parent = nullptr);

    QVariantMap view() const;

    QCoro::Task<> runCalibration(bool leader);
    QCoro::Task<> runJointLimits();
    Q_INVOKABLE void calibrate(bool leader) { runCalibration(leader); }
    Q_INVOKABLE void sampleJointLimits() { runJointLimits(); }
    // The joint-limit fields: "urdfPath" and "targetFrame" take text; "fps",
    // "teleopSeconds" and "warmupSeconds" whole numbers.
    Q_INVOKABLE void setJointLimitsText(const QString &field, const QString &text);
    Q_INVOKABLE void setJointLimitsNumber(const QString &field, qint64 value);

Q_SIGNALS:
    void changed();

private:
    LeRobotExperienceState &state_;
};
