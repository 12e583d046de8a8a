/*
 * Words a device's reachability and keeps the saved list free of repeated entries. The key built
 * here is what the controller uses to look up presence and connections, so both sides must
 * normalise type and serial alike.
 */
#include "mobile/devices/mobile_device_presence.h"

#include "device_setup/login/device_identity.h"

QString mobilePresenceText(MobileDevicePresence presence)
{
    switch (presence) {
    case MobileDevicePresence::Online:
        return QStringLiteral("在线");
    case MobileDevicePresence::Offline:
        return QStringLiteral("离线");
    case MobileDevicePresence::Checking:
        break;
    }
    return QStringLiteral("检测中");
}

QString mobileDeviceSummary(int savedCount, int onlineCount, bool anyChecking)
{
    if (savedCount == 0)
        return QStringLiteral("尚未保存设备");
    // One unfinished check outranks the online count: 3 saved with 2 online and 1 checking reads
    // "正在检测设备 · 已保存 3 台".
    if (anyChecking)
        return QStringLiteral("正在检测设备 · 已保存 %1 台").arg(savedCount);
    if (onlineCount > 0)
        return QStringLiteral("在线 %1 台 · 已保存 %2 台").arg(onlineCount).arg(savedCount);
    return QStringLiteral("没有设备在线 · 已保存 %1 台").arg(savedCount);
}

QString mobileSavedDeviceKey(const SavedDevice &device)
{
    return normalizeDeviceProductType(device.productType) + QLatin1Char(':') + normalizeDeviceSerial(device.serial);
}

QList<SavedDevice> upsertMobileSavedDevice(const QList<SavedDevice> &devices, const SavedDevice &record)
{
    QList<SavedDevice> updated{record};
    for (const SavedDevice &device : devices) {
        // A match on either field drops the old entry, so one record can replace two: one by id,
        // another by serial.
        if (device.id != record.id && device.serial != record.serial)
            updated.append(device);
    }
    return updated;
}
