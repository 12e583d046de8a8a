#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include "device_tools/serial/serial_port_info.h"

#include <QList>

#include <optional>

// How an arm's saved port stands against the ports present now.
enum class LeRobotPortBindingStatus {
    available,        // the saved name is there and, when known, still the same board
    remapped,         // the board is there under another name
    missing,          // nothing to bind to
    identityMismatch, // the saved name now belongs to another board
    ambiguous,        // several ports carry the board's serial number
};

struct LeRobotPortBindingResolution {
    LeRobotPortBindingStatus status = LeRobotPortBindingStatus::missing;
    std::optional<SerialPortInfo> port; // none for missing and ambiguous
};

// The arm's board is there (under its name or another): the arm is bound.
inline bool leRobotPortBound(const LeRobotPortBindingResolution &resolution)
{
    return resolution.status == LeRobotPortBindingStatus::available
        || resolution.status == LeRobotPortBindingStatus::remapped;
}

// Another board, or more than one, stands where the arm's was: its identity is in doubt.
inline bool leRobotPortIdentityInDoubt(const LeRobotPortBindingResolution &resolution)
{
    return resolution.status == LeRobotPortBindingStatus::identityMismatch
        || resolution.status == LeRobotPortBindingStatus::ambiguous;
}

struct LeRobotPortReconciliation {
    LeRobotProfile profile;
    bool changed = false; // a port name or an identity differs from the input
};

// The identity a binding records for a port: its serial number trimmed and its ids.
LeRobotPortIdentity leRobotPortIdentityOf(const SerialPortInfo &port);

// The arm is the leader when leader is true, else the follower.
LeRobotPortBindingResolution resolveLeRobotPortBinding(const LeRobotProfile &profile,
                                                       const QList<SerialPortInfo> &ports, bool leader);

// Follows boards that moved to another name and fills identities still empty.
LeRobotPortReconciliation reconcileLeRobotPortBindings(const LeRobotProfile &profile,
                                                       const QList<SerialPortInfo> &ports);

// Binds the arm to portName (trimmed) with the identity of the listed port of that
// name; an unlisted name keeps the identity only when it is the arm's current port.
LeRobotProfile bindLeRobotPort(const LeRobotProfile &profile, const QList<SerialPortInfo> &ports, bool leader,
                               const std::optional<QString> &portName);
