#pragma once

#include "lerobot/devices/lerobot_discovered_camera.h"
#include "lerobot/profile/lerobot_profile.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// What a camera is used for; the profile names the environment camera "front" and the
// follower camera "wrist".
enum class LeRobotCameraRole { environment, follower, unused };

QString leRobotCameraRoleLabel(LeRobotCameraRole role);

// What the camera step is drawn from.
struct LeRobotCameraStepInputs {
    LeRobotProfile profile;
    QList<LeRobotDiscoveredCamera> discovered; // of the last scan that found one
    std::optional<QString> previewInterpreter; // the runtime's Python once it is ready
    bool busy = false;
};

// The step's cameras: the discovered ones without repeated ids, then every configured
// camera not among them, so configured cameras stay visible before a new scan.
QList<LeRobotDiscoveredCamera> leRobotCameraStepCameras(const LeRobotProfile &profile,
                                                        const QList<LeRobotDiscoveredCamera> &discovered);

// The role the profile gives the camera with this id.
LeRobotCameraRole leRobotCameraRoleOf(const LeRobotProfile &profile, const QString &id);

// The profile with the camera given the role: a camera holds at most one role, a role
// at most one camera ("front" first, then "wrist"), and the assignment is no longer
// confirmed. cameras: the step's cameras, for the sizes.
LeRobotProfile assignLeRobotCameraRole(const LeRobotProfile &profile, const QList<LeRobotDiscoveredCamera> &cameras,
                                       const QString &id, LeRobotCameraRole role);

// The step as its view reads it: "cameras" (title, id, role, roleLabel, previewKey),
// "status" (title, text, tone), "confirmLabel", "confirmEnabled", "scanEnabled",
// "previewInterpreter" (empty without a ready runtime).
QVariantMap leRobotCameraStepView(const LeRobotCameraStepInputs &inputs);
