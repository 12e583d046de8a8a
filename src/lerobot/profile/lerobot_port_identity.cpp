/*
 * Compares a saved USB identity with what a port reports, and converts it to and from JSON. The
 * serial number decides a match and the two ids can only veto it. Reading is lenient: a number may
 * arrive as text, and an id that cannot be read is left absent.
 */
#include "lerobot/profile/lerobot_port_identity.h"

#include "lerobot/profile/lerobot_json_values.h"

#include <QHashFunctions>

using namespace LeRobotJsonValues;

namespace {

// An id missing on either side is no conflict: saved 7 against none passes, 7 against 8 does not.
bool conflicting(std::optional<qint64> saved, std::optional<qint64> reported)
{
    return saved && reported && *saved != *reported;
}

// An absent id is written as null, which reads back as absent.
Json optionalNumber(std::optional<qint64> value) { return value ? Json(*value) : Json(nullptr); }

} // namespace

bool LeRobotPortIdentity::canTrack() const { return !serialNumber.trimmed().isEmpty(); }

bool LeRobotPortIdentity::matches(const std::optional<QString> &portSerialNumber, std::optional<qint64> portVendorId,
                                  std::optional<qint64> portProductId) const
{
    if (!canTrack())
        return false;
    if (!portSerialNumber || portSerialNumber->trimmed() != serialNumber.trimmed())
        return false;
    return !conflicting(vendorId, portVendorId) && !conflicting(productId, portProductId);
}

nlohmann::ordered_json LeRobotPortIdentity::toJson() const
{
    Json object = Json::object();
    object["serialNumber"] = serialNumber.toStdString();
    object["vendorId"] = optionalNumber(vendorId);
    object["productId"] = optionalNumber(productId);
    return object;
}

LeRobotPortIdentity LeRobotPortIdentity::fromJson(const nlohmann::ordered_json &value)
{
    LeRobotPortIdentity identity;
    if (!value.is_object())
        return identity;
    if (const Json *serial = member(value, "serialNumber"))
        identity.serialNumber = textOf(*serial);
    if (const Json *vendor = member(value, "vendorId"))
        identity.vendorId = lenientInteger(*vendor);
    if (const Json *product = member(value, "productId"))
        identity.productId = lenientInteger(*product);
    return identity;
}

std::size_t qHash(const LeRobotPortIdentity &identity, std::size_t seed)
{
    // The has_value flags feed the hash a difference between an absent id and a stored -1. The
    // serial number goes in untrimmed, in line with operator==, so equal identities hash alike.
    return qHashMulti(seed, identity.serialNumber, identity.vendorId.value_or(-1), identity.vendorId.has_value(),
                      identity.productId.value_or(-1), identity.productId.has_value());
}
