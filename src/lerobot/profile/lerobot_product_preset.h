#pragma once

#include <QString>

// The arm kit the workflow drives: LeRobot's names for its two arms, their servo
// model and where their calibration files go.
struct LeRobotProductPreset {
    QString id;
    QString robotType;
    QString teleopType;
    QString motorModel;
    QString followerCalibrationFolder;
    QString leaderCalibrationFolder;
    QString defaultRobotId;
    QString defaultTeleopId;

    // The SO-ARM101 leader and follower pair, the only kit of this build.
    static const LeRobotProductPreset &soArm101();
};
