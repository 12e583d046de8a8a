#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class LeRobotExperienceState;

// The step "遥操作验证": the follower mirrors the leader moved by hand while the user
// ticks the five movement checks; confirming them ends the run as the verification
// recording needs.
class LeRobotTeleoperationStep : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the LeRobot experience state")

    // The command step's inputs with "confirm" (label, enabled; empty unless a
    // teleoperation runs) and "guide" (checksEnabled, complete, count, checks: title,
    // detail, ticked).
    Q_PROPERTY(QVariantMap view READ view NOTIFY changed)

public:
    LeRobotTeleoperationStep(LeRobotExperienceState &state, QObject *parent = nullptr);

    QVariantMap view() const;
    bool canStart() const;
    std::optional<QString> readinessMessage() const;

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
