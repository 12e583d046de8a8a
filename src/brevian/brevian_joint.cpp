/*
 * Holds the table of the five joints and looks entries up in it by enum value.
 */
#include "brevian/brevian_joint.h"

const QList<BrevianJointInfo> &brevianJoints()
{
    static const QList<BrevianJointInfo> joints{
        {BrevianJoint::joint1, 1, QStringLiteral("joint1"), QStringLiteral("底座旋转")},
        {BrevianJoint::joint2, 2, QStringLiteral("joint2"), QStringLiteral("大臂")},
        {BrevianJoint::joint3, 3, QStringLiteral("joint3"), QStringLiteral("小臂")},
        {BrevianJoint::joint4, 4, QStringLiteral("joint4"), QStringLiteral("腕部俯仰")},
        {BrevianJoint::joint5, 5, QStringLiteral("joint5"), QStringLiteral("腕部旋转")},
    };
    return joints;
}

const BrevianJointInfo &brevianJointInfo(BrevianJoint joint)
{
    // The enum value is used as the list index, so the table must keep the enum's order: joint3 is
    // 2 and gives the third entry.
    return brevianJoints().at(int(joint));
}

QString brevianJointText(BrevianJoint joint)
{
    return QStringLiteral("BrevianJoint.") + brevianJointInfo(joint).key;
}
