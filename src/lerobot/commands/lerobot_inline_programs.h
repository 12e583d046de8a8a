#pragma once

#include <QString>

// The Python programs the builder passes with "-c". They import only the runtime's
// own packages, so they run unchanged against any runtime that has them.

// argv: role ("leader" or "follower"), port, motor model. Read-only: reads every
// servo's position and prints one "ORVEXDECK_ARM_CHECK_OK" line; never writes IDs or
// torque.
const QString &leRobotArmCheckProgram();

// argv: repository id, local dataset root, private flag ("true" in any case).
const QString &leRobotDatasetUploadProgram();

// Reads the token only from HF_TOKEN and keeps it out of git's credential store.
const QString &leRobotHuggingFaceLoginProgram();
