#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

// A picture sent with a publication.
struct WorkshopImageUpload {
    QString contentType;
    QByteArray bytes;

    // {"contentType": …, "payload": standard Base64 with padding}, in that order.
    nlohmann::ordered_json toJson() const;
};
