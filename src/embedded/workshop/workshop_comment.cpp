/*
 * Builds a comment from the server's JSON, reading three members as text and the creation time
 * from milliseconds into local time.
 */
#include "embedded/workshop/workshop_comment.h"

#include "embedded/workshop/workshop_json_reading.h"

WorkshopComment WorkshopComment::fromJson(const nlohmann::ordered_json &value)
{
    using WorkshopJson::member;
    // The values are matched by position, so their order has to follow the field declarations;
    // swapped texts would still compile.
    return WorkshopComment{WorkshopJson::textForm(member(value, "id")), WorkshopJson::textForm(member(value, "username")),
                           WorkshopJson::textForm(member(value, "body")),
                           WorkshopJson::localTimeFromMillis(member(value, "createdAt"))};
}
