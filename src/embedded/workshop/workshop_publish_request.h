#pragma once

#include "embedded/catalog/embedded_catalog.h"
#include "embedded/workshop/workshop_image_upload.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

// Everything a new workshop firmware is published with.
struct WorkshopPublishRequest {
    QString name;
    QString description;
    EmbeddedChipFamily chip = EmbeddedChipFamily::esp32;
    qint64 offset = 0;
    bool erase = false;
    QStringList productIds;
    QByteArray payload;
    WorkshopImageUpload cover;
    QList<WorkshopImageUpload> images; // in the order the user chose them

    // The request body; the server reads its keys in this order.
    nlohmann::ordered_json toJson() const;
};
