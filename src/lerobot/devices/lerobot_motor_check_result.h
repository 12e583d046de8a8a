#pragma once

#include <QString>

#include <optional>

// What the read-only arm check printed: which arm, how many servos answered, and the
// servo model and bus class it ran with.
struct LeRobotMotorCheckResult {
    QString role;
    qint64 motorCount = 0;
    QString motorModel;
    QString busClass;

    // The arm asked for, all six servos, the kit's servo model and its bus.
    bool isValidFor(bool leader) const;

    bool operator==(const LeRobotMotorCheckResult &) const = default;
};

// The last "ORVEXDECK_ARM_CHECK_OK" line of the check's output and error text; none
// when there is none.
std::optional<LeRobotMotorCheckResult> parseLeRobotMotorCheckResult(const QString &text);
