/*
 * Writes a picture as JSON, its bytes in Base64 because JSON holds only text.
 */
#include "embedded/workshop/workshop_image_upload.h"

nlohmann::ordered_json WorkshopImageUpload::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["contentType"] = contentType.toStdString();
    json["payload"] = bytes.toBase64().toStdString();
    return json;
}
