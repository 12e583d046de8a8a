#include "mobile/devices/mobile_connected_device.h"

#include "device_setup/login/device_identity.h"

QString MobileConnectedDevice::identity() const { return deviceIdentityKey(device); }

QString MobileConnectedDevice::shownAddress() const
{
    return address ? address->toString() : device.address.toString();
}
