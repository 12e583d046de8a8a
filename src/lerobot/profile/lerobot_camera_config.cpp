/*
 * Converts one camera to a JSON object and back.
 */
#include "lerobot/profile/lerobot_camera_config.h"

#include "lerobot/profile/lerobot_profile_reading.h"

using namespace LeRobotProfileReading;

nlohmann::ordered_json LeRobotCameraConfig::toJson() const
{
    // The object keeps insertion order, so the order of these assignments is the order of the
    // written members.
    Json object = Json::object();
    object["name"] = name.toStdString();
    object["type"] = type.toStdString();
    object["indexOrPath"] = indexOrPath.toStdString();
    object["width"] = width;
    object["height"] = height;
    object["fps"] = fps;
    return object;
}

LeRobotCameraConfig LeRobotCameraConfig::fromJson(const nlohmann::ordered_json &object)
{
    // The readers fill this default camera in place, so an object without "fps" yields 30.
    LeRobotCameraConfig camera;
    readText(object, "name", camera.name);
    readText(object, "type", camera.type);
    readText(object, "indexOrPath", camera.indexOrPath);
    readNumber(object, "width", camera.width, QStringLiteral("cameras."));
    readNumber(object, "height", camera.height, QStringLiteral("cameras."));
    readNumber(object, "fps", camera.fps, QStringLiteral("cameras."));
    return camera;
}
