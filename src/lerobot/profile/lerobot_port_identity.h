#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>

// The USB identity of the port an arm was bound to, so the arm is found again when
// the system gives its port another name.
struct LeRobotPortIdentity {
    QString serialNumber; // empty when the port reported none
    std::optional<qint64> vendorId;
    std::optional<qint64> productId;

    // Only a serial number tells two alike boards apart.
    bool canTrack() const;

    // Whether a port with these values is the bound board: equal trimmed serial numbers
    // (never for a blank one), and ids that differ only where both sides have one.
    bool matches(const std::optional<QString> &portSerialNumber, std::optional<qint64> portVendorId,
                 std::optional<qint64> portProductId) const;

    nlohmann::ordered_json toJson() const;
    // Any value that is not an object gives the empty identity.
    static LeRobotPortIdentity fromJson(const nlohmann::ordered_json &value);

    bool operator==(const LeRobotPortIdentity &) const = default;
};

std::size_t qHash(const LeRobotPortIdentity &identity, std::size_t seed = 0);
