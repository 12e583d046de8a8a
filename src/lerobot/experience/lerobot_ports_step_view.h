#pragma once

#include "device_tools/serial/serial_port_info.h"
#include "lerobot/guidance/lerobot_permission_guidance.h"
#include "lerobot/profile/lerobot_profile.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// What the ports step is drawn from.
struct LeRobotPortsStepInputs {
    LeRobotProfile profile;
    QList<SerialPortInfo> ports; // the latest listing; empty before one and after a failure
    LeRobotPermissionGuidance noPortsGuidance;
    bool busy = false;
    std::optional<QString> runningTitle;
};

// One choice of a port select: a present port by its display name, a saved port that
// is not present as "{name}（未连接）".
struct LeRobotPortChoice {
    QString name;
    QString label;
    bool selected = false;

    bool operator==(const LeRobotPortChoice &) const = default;
};

// The choices for an arm's saved port: the present ports in listing order, then the
// saved name when it is not blank and not among them.
QList<LeRobotPortChoice> leRobotPortChoices(const QList<SerialPortInfo> &ports, const QString &savedPort);

// The arms' names joined by "和", in the order given.
QString leRobotArmNames(bool first, const QString &firstName, bool second, const QString &secondName);

// The step as its view reads it: "sequence" (the three guided steps), "leader" and
// "follower" (value, choices), "status" (the one status block: key, title, text, tone,
// primaryLabel, guideLabel), "identify" (title, text, tone and the two identify buttons'
// labels and enabling), "robotId" and "teleopId".
QVariantMap leRobotPortsStepView(const LeRobotPortsStepInputs &inputs);
