#pragma once

#include "device_setup/discovery/discovered_device.h"

#include <QString>

// The product-type key: trimmed, upper-cased, each run of white space and hyphens one "_".
QString normalizeDeviceProductType(const QString &productType);

// The serial part of a device key: its ASCII letters and digits upper-cased, or the
// trimmed serial upper-cased when it has none.
QString normalizeDeviceSerial(const QString &serial);

// "<product-type key>:<serial key>", the key that identifies one device.
QString deviceIdentityKey(const DiscoveredDevice &device);
