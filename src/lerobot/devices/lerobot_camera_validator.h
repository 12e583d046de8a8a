#pragma once

#include "lerobot/profile/lerobot_camera_config.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

// Whether the configured cameras are still there before a task that uses them.
// setupProblem: the configuration no longer matches the hardware (the caller clears
// the camera confirmation); false when only the check itself failed.
struct LeRobotCameraValidationResult {
    bool ok = false;
    QString message;
    bool setupProblem = false;

    bool operator==(const LeRobotCameraValidationResult &) const = default;
};

class LeRobotCameraValidator {
public:
    virtual ~LeRobotCameraValidator() = default;
    // cameras: the profile's enabled cameras. Never throws.
    virtual QCoro::Task<LeRobotCameraValidationResult> validate(QList<LeRobotCameraConfig> cameras) = 0;
};
