#pragma once

#include "lerobot/profile/lerobot_camera_config.h"

#include <QList>
#include <QString>

// A camera the runtime's finder could open: its index or device path as printed.
struct LeRobotDiscoveredCamera {
    QString id;
    QString type;
    qint64 width = 640;
    qint64 height = 480;
    qint64 fps = 30;

    bool operator==(const LeRobotDiscoveredCamera &) const = default;
};

// The cameras of "lerobot-find-cameras opencv" output, in output order. Never fails:
// unknown lines are skipped and a block without an id is dropped.
QList<LeRobotDiscoveredCamera> parseLeRobotFindCamerasOutput(const QString &text);

// The largest camera becomes "front" and the next largest "wrist"; at most two.
QList<LeRobotCameraConfig> discoveredCamerasToConfigs(const QList<LeRobotDiscoveredCamera> &cameras);
