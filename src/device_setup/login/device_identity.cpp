/*
 * Builds the keys by which devices are compared: type " ab - 1" with serial "x-01/b" gives
 * "AB_1:X01B".
 */
#include "device_setup/login/device_identity.h"

#include <QRegularExpression>

QString normalizeDeviceProductType(const QString &productType)
{
    static const QRegularExpression separators(QStringLiteral("[\\s-]+"));
    return productType.trimmed().toUpper().replace(separators, QStringLiteral("_"));
}

QString normalizeDeviceSerial(const QString &serial)
{
    const QString trimmed = serial.trimmed();
    QString kept;
    for (const QChar c : trimmed) {
        // The range test comes first because isLetterOrNumber() also accepts letters and digits
        // outside ASCII.
        if (c.unicode() < 128 && c.isLetterOrNumber())
            kept.append(c);
    }
    return (kept.isEmpty() ? trimmed : kept).toUpper();
}

QString deviceIdentityKey(const DiscoveredDevice &device)
{
    return normalizeDeviceProductType(device.productType) + u':' + normalizeDeviceSerial(device.serial);
}
