/*
 * Converts a user record to a variant map and back. Both functions must use the same key strings,
 * or a field is silently lost on the way.
 */
#include "auth/client/app_user.h"

QVariantMap appUserVariant(const AppUser &user)
{
    return {{QStringLiteral("id"), user.id},
            {QStringLiteral("email"), user.email},
            {QStringLiteral("username"), user.username},
            {QStringLiteral("createdAt"), user.createdAt},
            {QStringLiteral("bio"), user.bio}};
}

std::optional<AppUser> appUserFromVariant(const QVariant &value)
{
    // Only the map type is checked: a missing member becomes an empty string or an invalid date,
    // not none.
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    AppUser user;
    user.id = map.value(QStringLiteral("id")).toString();
    user.email = map.value(QStringLiteral("email")).toString();
    user.username = map.value(QStringLiteral("username")).toString();
    user.createdAt = map.value(QStringLiteral("createdAt")).toDateTime();
    user.bio = map.value(QStringLiteral("bio")).toString();
    return user;
}
