#pragma once

#include "lerobot/devices/lerobot_discovered_camera.h"
#include "lerobot/guidance/lerobot_permission_guidance.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class LeRobotExperienceState;

// The camera step's state on the LeRobot screen: the scan with the runtime's camera finder and
// its automatic assignment, the roles the user gives each camera, the confirmation, the
// camera recovery card, and the cameras' pre-flight check that the arm tasks run first.
class LeRobotCameraStepState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the LeRobot experience state")

    Q_PROPERTY(QVariantMap view READ view NOTIFY changed)
    Q_PROPERTY(QVariantMap recovery READ recovery NOTIFY changed)

public:
    explicit LeRobotCameraStepState(LeRobotExperienceState &state, QObject *parent = nullptr);

    // The step as LeRobotCameraStep.qml reads it (leRobotCameraStepView).
    QVariantMap view() const;
    // The camera recovery card for the current failure; empty without one.
    QVariantMap recovery() const;
    std::optional<LeRobotPermissionGuidance> recoveryGuidance() const;
    const QList<LeRobotDiscoveredCamera> &discovered() const { return discovered_; }

    // One scan as the screen's task; a scan that finds cameras replaces the assignment.
    QCoro::Task<> scanCameras();
    Q_INVOKABLE void scan() { scanCameras(); }
    // role: "environment", "follower" or "unused".
    Q_INVOKABLE void assignRole(const QString &id, const QString &role);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void openRecoverySettings();

    // Before teleoperation, recording and policy runs: every enabled camera still there.
    QCoro::Task<bool> ensureCamerasConnected();

Q_SIGNALS:
    void changed();

private:
    LeRobotExperienceState &state_;
    QList<LeRobotDiscoveredCamera> discovered_;
};
