#pragma once

#include <QString>

enum class LeRobotCalibrationStatus { ready, missing, invalid };

// Whether one arm's calibration file describes all six SO-ARM101 joints with usable
// values; the message says what is wrong.
struct LeRobotCalibrationInspection {
    LeRobotCalibrationStatus status = LeRobotCalibrationStatus::missing;
    QString path; // as passed in
    QString message;

    bool operator==(const LeRobotCalibrationInspection &) const = default;
};

// Reads the file synchronously; never throws. The first failing joint in the kit's
// joint order is the one reported.
LeRobotCalibrationInspection inspectSoArm101CalibrationFile(const QString &path);
