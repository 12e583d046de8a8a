/*
 * Turns a publish request into one ordered JSON object, delegating cover and pictures to their own
 * toJson.
 */
#include "embedded/workshop/workshop_publish_request.h"

nlohmann::ordered_json WorkshopPublishRequest::toJson() const
{
    using Json = nlohmann::ordered_json;
    Json products = Json::array();
    for (const QString &id : productIds)
        products.push_back(id.toStdString());
    Json pictures = Json::array();
    for (const WorkshopImageUpload &image : images)
        pictures.push_back(image.toJson());

    Json body = Json::object();
    body["name"] = name.toStdString();
    body["description"] = description.toStdString();
    body["chip"] = embeddedChipFamilyId(chip).toStdString();
    body["offset"] = offset;
    body["erase"] = erase;
    body["productIds"] = std::move(products);
    // JSON has no byte type, so the payload travels as Base64 text, about a third larger than the
    // raw bytes.
    body["payload"] = payload.toBase64().toStdString();
    body["cover"] = cover.toJson();
    body["images"] = std::move(pictures);
    return body;
}
