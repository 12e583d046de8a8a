#pragma once

#include <QString>

#include <optional>

// One serial port of the computer with its USB identity, as the serial library lists it.
struct SerialPortInfo {
    QString name;
    std::optional<QString> description;
    std::optional<QString> manufacturer;
    std::optional<QString> productName;
    std::optional<QString> serialNumber;
    std::optional<int> vendorId;
    std::optional<int> productId;

    // "name · label", the label being the first present of product name, description
    // and manufacturer; the bare name when that one is empty or none is present.
    QString displayName() const;

    bool operator==(const SerialPortInfo &) const = default;
};
