/*
 * Turns a script object into a ProductConnection by reading its properties one by one. Plain texts
 * become empty when undefined or null, while optional ones stay unset. The presentation starts
 * from the defaults for the product type, so the type is read first, and the script's own values
 * then override single members.
 */
#include "products/product_connection_script.h"

#include "device_setup/login/device_ssh_session_handle.h"

#include "device_setup/discovery/discovered_device.h"

namespace {

QString textOf(const QJSValue &object, const char *name)
{
    // QJSValue::toString() would turn a missing member into the text "undefined" or "null", hence
    // the test before it.
    const QJSValue value = object.property(QString::fromLatin1(name));
    return value.isUndefined() || value.isNull() ? QString() : value.toString();
}

// Keeps a missing text apart from an empty one: "" gives a set optional holding an empty string.
std::optional<QString> optionalTextOf(const QJSValue &object, const char *name)
{
    const QJSValue value = object.property(QString::fromLatin1(name));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value.toString();
}

DeviceProductPresentation presentationOf(const QJSValue &value, const QString &productType)
{
    // Only the type is filled in, so the defaults are looked up from it alone.
    DiscoveredDevice device;
    device.productType = productType;
    DeviceProductPresentation presentation = presentationForDevice(device);
    if (!value.isObject())
        return presentation;
    if (const auto identifier = optionalTextOf(value, "identifier"))
        presentation.identifier = *identifier;
    if (const auto displayName = optionalTextOf(value, "displayName"))
        presentation.displayName = *displayName;
    if (const auto imageAsset = optionalTextOf(value, "imageAsset"))
        presentation.imageAsset = *imageAsset;
    const QJSValue fit = value.property(QStringLiteral("imageFit"));
    // Any number other than Cover means Contain; a value that is not a number keeps the default.
    if (fit.isNumber())
        presentation.imageFit = fit.toInt() == DeviceProductImageFit::Cover ? DeviceProductImageFit::Cover
                                                                           : DeviceProductImageFit::Contain;
    const QJSValue scale = value.property(QStringLiteral("imageScale"));
    if (scale.isNumber())
        presentation.imageScale = scale.toNumber();
    if (const auto cardKey = optionalTextOf(value, "cardKey"))
        presentation.cardKey = *cardKey;
    return presentation;
}

} // namespace

ProductConnection productConnectionFromScript(const QJSValue &value)
{
    ProductConnection connection;
    // Anything but an object yields a default-constructed connection.
    if (!value.isObject())
        return connection;
    connection.host = textOf(value, "host");
    connection.username = textOf(value, "username");
    connection.password = textOf(value, "password");
    connection.productType = textOf(value, "productType");
    connection.serial = textOf(value, "serial");
    connection.presentation = presentationOf(value.property(QStringLiteral("presentation")), connection.productType);
    connection.onBack = value.property(QStringLiteral("onBack"));
    connection.onProductCardTap = value.property(QStringLiteral("onProductCardTap"));
    connection.accountUsername = optionalTextOf(value, "accountUsername");
    connection.accountEmail = optionalTextOf(value, "accountEmail");
    connection.authApi = value.property(QStringLiteral("authApi"));
    connection.authToken = optionalTextOf(value, "authToken");
    connection.onSignOut = value.property(QStringLiteral("onSignOut"));
    connection.onSignIn = value.property(QStringLiteral("onSignIn"));
    // toQObject() gives null for a value that wraps no QObject, and qobject_cast passes null
    // through, so sshSession then stays empty.
    if (auto *handle = qobject_cast<DeviceSshSessionHandle *>(value.property(QStringLiteral("sshSession")).toQObject()))
        connection.sshSession = handle->session();
    // A missing flag is undefined, which converts to false.
    connection.simulated = value.property(QStringLiteral("simulated")).toBool();
    return connection;
}
