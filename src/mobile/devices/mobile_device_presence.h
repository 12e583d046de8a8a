#pragma once

#include "common/saved_device.h"

#include <QList>
#include <QString>

// Whether a saved device of the phone can be reached now.
enum class MobileDevicePresence { Checking, Online, Offline };

// "在线", "离线" or "检测中".
QString mobilePresenceText(MobileDevicePresence presence);

// The products tab's line under "我的设备".
QString mobileDeviceSummary(int savedCount, int onlineCount, bool anyChecking);

// A saved device's key: its identity key (normalised product type ":" normalised
// serial), the same as the connected device it describes.
QString mobileSavedDeviceKey(const SavedDevice &device);

// The record first, then the old entries that are neither the record (by id) nor the
// same serial, in their old order.
QList<SavedDevice> upsertMobileSavedDevice(const QList<SavedDevice> &devices, const SavedDevice &record);
