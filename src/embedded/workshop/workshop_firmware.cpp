/*
 * Turns the server's JSON for one firmware into a WorkshopFirmware record. tryParse first insists
 * on the identifying texts, then fills the remaining fields leniently, with the two helpers
 * dropping unusable list entries one by one, so that a flaw in an optional part does not cost the
 * whole record. withLike derives a changed copy from a parsed record.
 */
#include "embedded/workshop/workshop_firmware.h"

#include "embedded/workshop/workshop_json_reading.h"

#include <algorithm>

namespace {

using Json = nlohmann::ordered_json;
using WorkshopJson::member;

// Anything but an array gives an empty list, which hasProductTargets reports as a firmware without
// product targets.
QStringList productIdsFrom(const Json &value)
{
    QStringList ids;
    if (!value.is_array())
        return ids;
    for (const Json &item : value) {
        const std::optional<QString> text = WorkshopJson::text(item);
        if (!text)
            continue;
        const QString id = text->trimmed();
        // Compared after trimming, so "a" and " a " yield one id; the first occurrence sets the
        // order.
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QList<WorkshopMedia> imagesFrom(const Json &value)
{
    QList<WorkshopMedia> images;
    if (!value.is_array())
        return images;
    for (const Json &item : value) {
        if (std::optional<WorkshopMedia> media = WorkshopMedia::tryParse(item))
            images.append(*media);
    }
    // The stable sort keeps pictures with equal sortOrder in the order the server sent them.
    std::stable_sort(images.begin(), images.end(),
                     [](const WorkshopMedia &a, const WorkshopMedia &b) { return a.sortOrder < b.sortOrder; });
    return images;
}

} // namespace

std::optional<WorkshopFirmware> WorkshopFirmware::tryParse(const Json &value)
{
    const std::optional<QString> id = WorkshopJson::text(member(value, "id"));
    const std::optional<QString> name = WorkshopJson::text(member(value, "name"));
    const std::optional<QString> chip = WorkshopJson::text(member(value, "chip"));
    // Checked before anything is filled in, so no half-built record can get out.
    if (!id || !name || !chip)
        return std::nullopt;

    WorkshopFirmware firmware;
    firmware.id = *id;
    firmware.userId = WorkshopJson::textOr(member(value, "userId"), QString());
    firmware.username = WorkshopJson::textOr(member(value, "username"), QStringLiteral("未知用户"));
    firmware.name = *name;
    firmware.description = WorkshopJson::textOr(member(value, "description"), QString());
    firmware.chip = *chip;
    firmware.offset = WorkshopJson::integerOr(member(value, "offset"), 0);
    firmware.erase = WorkshopJson::isTrue(member(value, "erase"));
    firmware.size = WorkshopJson::integerOr(member(value, "size"), 0);
    firmware.sha256 = WorkshopJson::textOr(member(value, "sha256"), QString());
    firmware.downloads = WorkshopJson::integerOr(member(value, "downloads"), 0);
    firmware.createdAt = WorkshopJson::localTimeFromMillis(member(value, "createdAt"));
    firmware.productIds = productIdsFrom(member(value, "productIds"));
    // A record without a status counts as approved, so isApproved() is true for it.
    firmware.status = WorkshopJson::textOr(member(value, "status"), QStringLiteral("approved"));
    firmware.likes = WorkshopJson::integerOr(member(value, "likes"), 0);
    firmware.likedByMe = WorkshopJson::isTrue(member(value, "likedByMe"));
    // A missing or unusable cover just stays empty; the firmware is still accepted.
    firmware.cover = WorkshopMedia::tryParse(member(value, "cover"));
    firmware.images = imagesFrom(member(value, "images"));
    return firmware;
}

WorkshopFirmware WorkshopFirmware::withLike(bool liked, qint64 likeCount) const
{
    // The count is taken as given, not worked out from the old one, so the caller has to pass the
    // new total.
    WorkshopFirmware changed = *this;
    changed.likedByMe = liked;
    changed.likes = likeCount;
    return changed;
}
