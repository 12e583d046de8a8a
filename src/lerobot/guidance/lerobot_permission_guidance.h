#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

enum class LeRobotHostPlatform { macos, windows, linux };

// The platform the application runs on.
LeRobotHostPlatform currentLeRobotHostPlatform();

// The texts of a recovery card for a serial port or camera that cannot be found or
// opened, and the actions it offers.
struct LeRobotPermissionGuidance {
    QString title;
    QString message;
    QString actionLabel; // the retry action (rescan or re-probe)
    std::optional<QString> terminalCommand; // Linux permission problems only
    std::optional<QString> settingsLabel;   // camera permission on macOS and Windows only
    std::optional<QString> settingsTarget;
};

// No arm control board was found.
LeRobotPermissionGuidance serialDiscoveryGuidance(LeRobotHostPlatform platform);
// The arm's serial port cannot be used.
LeRobotPermissionGuidance serialUnavailableGuidance(LeRobotHostPlatform platform);
// The account may not open the arm's serial port.
LeRobotPermissionGuidance serialPermissionGuidance(LeRobotHostPlatform platform);
// A camera cannot be opened.
LeRobotPermissionGuidance cameraUnavailableGuidance(LeRobotHostPlatform platform);
// The application may not use the camera.
LeRobotPermissionGuidance cameraPermissionGuidance(LeRobotHostPlatform platform);

// A recovery card as the views read it; empty without one.
QVariantMap leRobotRecoveryCard(const std::optional<LeRobotPermissionGuidance> &guidance);
