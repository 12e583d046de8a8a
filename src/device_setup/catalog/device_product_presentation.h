#pragma once

#include "device_setup/discovery/discovered_device.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// How a product picture fills its card.
namespace DeviceProductImageFit {
Q_NAMESPACE
QML_ELEMENT
enum Value {
    Contain, // inside a well above the title
    Cover,   // the whole card, behind the title
};
Q_ENUM_NS(Value)
} // namespace DeviceProductImageFit

// How one product is shown.
struct DeviceProductPresentation {
    QString identifier; // the product-type key
    QString displayName;
    QString imageAsset; // an application asset path, or an http or https address
    DeviceProductImageFit::Value imageFit = DeviceProductImageFit::Contain;
    double imageScale = 1.0;
    std::optional<QString> cardKey;

    // The card key, or the one every card without its own uses.
    QString effectiveCardKey() const;
    bool operator==(const DeviceProductPresentation &) const = default;
};

inline constexpr auto kDefaultDeviceCardKey = "jetson-sidebar-product-card";
inline constexpr auto kGenericDeviceImageAsset = "assets/images/device_setup/jetson_robot.png";

DeviceProductPresentation presentationForDevice(const DiscoveredDevice &device);
QString displayNameForDeviceIdentifier(const QString &identifier);
// The picture of a product-type key (already normalised).
QString imageAssetForIdentifier(const QString &key);
// Whether the product is of the Jetson/Raspberry-Pi family (it then gets the code and
// agent panels).
bool isJetsonRaspberryPiProduct(const QString &productType);
// The text before the first "_" when that is at position 1 or later, else the key.
QString productBaseWord(const QString &key);
