#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// One camera of the workflow. The name is its role: "front" watches the workspace,
// "wrist" rides on the follower arm.
struct LeRobotCameraConfig {
    QString name = QStringLiteral("front");
    QString type = QStringLiteral("opencv");
    QString indexOrPath = QStringLiteral("0"); // a camera index such as "0", or a device path
    qint64 width = 640;
    qint64 height = 480;
    qint64 fps = 30;

    nlohmann::ordered_json toJson() const;
    // Texts by their text form, numbers must be JSON numbers (LeRobotProfileFormatException
    // otherwise); absent or null members keep the defaults above.
    static LeRobotCameraConfig fromJson(const nlohmann::ordered_json &object);

    bool operator==(const LeRobotCameraConfig &) const = default;
};
