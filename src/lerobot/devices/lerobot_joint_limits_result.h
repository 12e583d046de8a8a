#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What lerobot-find-joint-limits sampled: the joints and the end effector's reach in
// metres (X, Y, Z).
struct LeRobotJointLimitsResult {
    QStringList jointNames;
    QList<double> minEndEffector;
    QList<double> maxEndEffector;
    bool interrupted = false;
    std::optional<QString> savedPath;

    // One line: the outcome, the joint count and the reach per axis.
    QString summary() const;

    bool operator==(const LeRobotJointLimitsResult &) const = default;
};

// The last "ORVEXDECK_JOINT_LIMITS_RESULT " line of the output and error text; none
// when there is none or it breaks a rule. Errors other than malformed JSON propagate.
std::optional<LeRobotJointLimitsResult> parseLeRobotJointLimitsResult(const QString &text);
