#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// One picture of a workshop firmware. The server also sends "purpose" and
// "contentType"; nothing here uses them, so they are not kept.
struct WorkshopMedia {
    QString id;
    qint64 sortOrder = 0;

    // None unless the value is an object with a non-empty text under "id".
    static std::optional<WorkshopMedia> tryParse(const nlohmann::ordered_json &value);

    bool operator==(const WorkshopMedia &) const = default;
};
