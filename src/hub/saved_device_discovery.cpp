#include "hub/saved_device_discovery.h"

#include "hub/saved_device_store.h"

bool isSavedBoard(const SavedDevice &device)
{
    return device.seriesId == QLatin1String(SavedDeviceStore::kBoardSeries);
}

QHostAddress hostAddressOrLoopback(const QString &host)
{
    const QHostAddress address(host);
    return address.isNull() ? QHostAddress(QHostAddress::LocalHost) : address;
}

DiscoveredDevice savedDeviceAsDiscovered(const SavedDevice &device)
{
    return DiscoveredDevice{device.productType, device.serial, hostAddressOrLoopback(device.host), device.port,
                            device.lastConnectedAt, false};
}
