#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class LeRobotExperienceState;
struct LeRobotArmStepInputs;

// The command step's inputs (LeRobotCommandStepView) with "recovery" (the motor recovery
// card: key, title, message; empty without one) and "resetEnabled".
QVariantMap leRobotMotorStepView(const LeRobotArmStepInputs &inputs);

// The step "机械臂检查": the read-only check of each arm's six servos, follower first,
// and for self-built arms the servo-id setup behind its safety confirmation.
class LeRobotMotorStep : public QObject {
    Q_OBJECT
    // Only reached through the state; the view of the same name is the QML type.
    QML_ANONYMOUS

    // leRobotMotorStepView of the screen.
    Q_PROPERTY(QVariantMap view READ view NOTIFY changed)

public:
    LeRobotMotorStep(LeRobotExperienceState &state, QObject *parent = nullptr);

    QVariantMap view() const;

    // The check of the leader (true) or the follower.
    QCoro::Task<> runMotorCheck(bool leader);
    // Rewrites the arm's servo ids one servo at a time, once the user confirmed.
    QCoro::Task<> runSetupMotors(bool leader);
    Q_INVOKABLE void check(bool leader) { runMotorCheck(leader); }
    Q_INVOKABLE void setup(bool leader) { runSetupMotors(leader); }

Q_SIGNALS:
    void changed();

private:
    LeRobotExperienceState &state_;
};
