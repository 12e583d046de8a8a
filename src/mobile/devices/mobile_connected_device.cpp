/*
 * Answers how a connected device is identified and which address it shows, and closes sessions in
 * the background.
 */
#include "mobile/devices/mobile_connected_device.h"

#include "device_setup/login/device_identity.h"

QString MobileConnectedDevice::identity() const { return deviceIdentityKey(device); }

QString MobileConnectedDevice::shownAddress() const
{
    return address ? address->toString() : device.address.toString();
}

// The by-value pointer keeps the session alive until close() ends, even when the caller has
// dropped its own.
QCoro::Task<> closeSessionDetached(std::shared_ptr<DeviceSshSession> session)
{
    if (!session)
        co_return;
    try {
        auto closing = session->close();
        co_await std::move(closing);
    } catch (...) {
    }
}
