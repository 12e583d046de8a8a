/*
 * Reads one picture record: without a usable id it is dropped, while a missing sortOrder only
 * becomes 0.
 */
#include "embedded/workshop/workshop_media.h"

#include "embedded/workshop/workshop_json_reading.h"

std::optional<WorkshopMedia> WorkshopMedia::tryParse(const nlohmann::ordered_json &value)
{
    const std::optional<QString> id = WorkshopJson::text(WorkshopJson::member(value, "id"));
    if (!id || id->isEmpty())
        return std::nullopt;
    return WorkshopMedia{*id, WorkshopJson::integerOr(WorkshopJson::member(value, "sortOrder"), 0)};
}
