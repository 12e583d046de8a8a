#pragma once

#include <QList>
#include <QString>

// The arm's five joints in the arm's order (the gripper is not one of them).
enum class BrevianJoint { joint1, joint2, joint3, joint4, joint5 };

struct BrevianJointInfo {
    BrevianJoint joint;
    int servoId;
    QString key;   // the joint's name on the gateway
    QString label; // the caption beside its slider
};

// All joints in order.
const QList<BrevianJointInfo> &brevianJoints();
const BrevianJointInfo &brevianJointInfo(BrevianJoint joint);
// "BrevianJoint." and the value's name.
QString brevianJointText(BrevianJoint joint);
