#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class LeRobotExperienceState;
struct LeRobotArmStepInputs;

// Whether a teleoperation may start: nothing busy, both ports present, an environment
// camera, both arms checked and calibrated.
bool leRobotCanStartTeleoperation(const LeRobotArmStepInputs &inputs);
// What is missing first, or none.
std::optional<QString> leRobotTeleoperationReadinessMessage(const LeRobotArmStepInputs &inputs);
// The command step's inputs with "confirm" (label, enabled; empty unless a teleoperation
// runs) and "guide" (checksEnabled, complete, count, total, checks: title, detail, ticked).
QVariantMap leRobotTeleoperationStepView(const LeRobotArmStepInputs &inputs);

// The step "遥操作验证": the follower mirrors the leader moved by hand while the user
// ticks the five movement checks; confirming them ends the run as the verification
// recording needs.
class LeRobotTeleoperationStep : public QObject {
    Q_OBJECT
    // Only reached through the state; the view of the same name is the QML type.
    QML_ANONYMOUS

    // leRobotTeleoperationStepView of the screen.
    Q_PROPERTY(QVariantMap view READ view NOTIFY changed)

public:
    LeRobotTeleoperationStep(LeRobotExperienceState &state, QObject *parent = nullptr);

    QVariantMap view() const;

    QCoro::Task<> runTeleoperation();
    Q_INVOKABLE void start() { runTeleoperation(); }
    // index: the check's position in display order.
    Q_INVOKABLE void setCheck(int index, bool ticked);
    // The confirm button: ends the run as a verification once all five are ticked.
    Q_INVOKABLE void confirm();

Q_SIGNALS:
    void changed();

private:
    bool teleoperationRunning() const;

    LeRobotExperienceState &state_;
};
