#include "device_setup/catalog/device_product_catalog.h"

#include "common/qml_singleton.h"
#include "device_setup/catalog/device_product_presentation.h"
#include "device_setup/catalog/product_image_source.h"
#include "device_setup/login/device_identity.h"

DeviceProductCatalog::DeviceProductCatalog(QObject *parent) : QObject(parent) {}

DeviceProductCatalog *DeviceProductCatalog::instance()
{
    static DeviceProductCatalog catalog;
    return &catalog;
}

DeviceProductCatalog *DeviceProductCatalog::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

QString DeviceProductCatalog::displayName(const QString &productType) const
{
    return displayNameForDeviceIdentifier(productType);
}

QString DeviceProductCatalog::imageAsset(const QString &productType) const
{
    return imageAssetForIdentifier(normalizeDeviceProductType(productType));
}

QVariantMap DeviceProductCatalog::presentation(const QString &productType) const
{
    DiscoveredDevice device;
    device.productType = productType;
    const DeviceProductPresentation shown = presentationForDevice(device);
    return QVariantMap{
        {QStringLiteral("identifier"), shown.identifier},
        {QStringLiteral("displayName"), shown.displayName},
        {QStringLiteral("imageAsset"), shown.imageAsset},
        {QStringLiteral("imageFit"), int(shown.imageFit)},
        {QStringLiteral("imageScale"), shown.imageScale},
        {QStringLiteral("cardKey"), shown.effectiveCardKey()},
    };
}

bool DeviceProductCatalog::isJetsonRaspberryPiProduct(const QString &productType) const
{
    return ::isJetsonRaspberryPiProduct(productType);
}

bool DeviceProductCatalog::isRemoteProductImage(const QString &source) const { return ::isRemoteProductImage(source); }

QUrl DeviceProductCatalog::imageUrl(const QString &source) const { return productImageProvider(source).url; }
