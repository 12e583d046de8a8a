#pragma once

#include "device_setup/discovery/discovered_device.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

// How good an address is for reaching a device: private LAN 3, other IPv4 2,
// loopback 1, link-local and anything not IPv4 0.
int deviceAddressPriority(const QHostAddress &address);

// Whether candidate's address beats existing's: higher priority, then the lower UDP
// source port, then only a strictly earlier sighting.
bool prefersDeviceAddress(const DiscoveredDevice &candidate, const DiscoveredDevice &existing);

// The devices of one scan, one per device key, in first-insertion order.
class DiscoveredDeviceMap {
public:
    const DiscoveredDevice *find(const QString &key) const;
    void put(const QString &key, const DiscoveredDevice &device);
    bool isEmpty() const { return keys_.isEmpty(); }
    qsizetype size() const { return keys_.size(); }
    QList<DiscoveredDevice> values() const;
    const QStringList &keys() const { return keys_; }

private:
    QStringList keys_;
    QHash<QString, DiscoveredDevice> devices_;
};

// Merges candidate into devices under its device key, keeping the preferred address
// and the local mark once any reply came from this computer. True when the map changed.
bool mergeDevice(DiscoveredDeviceMap &devices, const DiscoveredDevice &candidate);

// Sorts by product type, then serial, then dotted address, each by character codes as
// stored; returns the list.
QList<DiscoveredDevice> &sortDiscoveredDevices(QList<DiscoveredDevice> &list);

// The map's devices, sorted.
QList<DiscoveredDevice> sortedDevices(const DiscoveredDeviceMap &devices);
