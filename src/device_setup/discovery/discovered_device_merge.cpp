/*
 * Keeps one entry per device while replies for it may arrive from several addresses, and decides
 * which address wins. mergeDevice finds the entry by identity key, lets prefersDeviceAddress
 * compare it with the newcomer by address priority, port and time, and stores the outcome through
 * put. The map pairs a hash for lookup with a key list for order, and both change only in put,
 * which keeps them in step.
 */
#include "device_setup/discovery/discovered_device_merge.h"

#include "device_setup/login/device_identity.h"

#include <algorithm>

int deviceAddressPriority(const QHostAddress &address)
{
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return 0;
    const quint32 value = address.toIPv4Address();
    const int first = int(value >> 24);
    const int second = int((value >> 16) & 0xff);
    if (first == 10 || (first == 172 && second >= 16 && second <= 31) || (first == 192 && second == 168))
        return 3;
    if (first == 127)
        return 1;
    if (first == 169 && second == 254)
        return 0;
    return 2;
}

bool prefersDeviceAddress(const DiscoveredDevice &candidate, const DiscoveredDevice &existing)
{
    const int candidatePriority = deviceAddressPriority(candidate.address);
    const int existingPriority = deviceAddressPriority(existing.address);
    if (candidatePriority != existingPriority)
        return candidatePriority > existingPriority;
    if (candidate.port != existing.port)
        return candidate.port < existing.port;
    return candidate.seenAt < existing.seenAt;
}

const DiscoveredDevice *DiscoveredDeviceMap::find(const QString &key) const
{
    const auto found = devices_.constFind(key);
    return found == devices_.constEnd() ? nullptr : &found.value();
}

void DiscoveredDeviceMap::put(const QString &key, const DiscoveredDevice &device)
{
    // The key is listed only on first insertion, so replacing a device keeps its position and
    // values() returns it once.
    if (!devices_.contains(key))
        keys_.append(key);
    devices_.insert(key, device);
}

QList<DiscoveredDevice> DiscoveredDeviceMap::values() const
{
    QList<DiscoveredDevice> list;
    list.reserve(keys_.size());
    for (const QString &key : keys_)
        list.append(devices_.value(key));
    return list;
}

bool mergeDevice(DiscoveredDeviceMap &devices, const DiscoveredDevice &candidate)
{
    const QString key = deviceIdentityKey(candidate);
    const DiscoveredDevice *existing = devices.find(key);
    if (existing && !prefersDeviceAddress(candidate, *existing)) {
        // A reply that loses on address can still bring the local mark; the stored address, port
        // and time stay as they are.
        if (candidate.isLocal && !existing->isLocal) {
            devices.put(key, existing->markedLocal());
            return true;
        }
        return false;
    }
    // existing points into the hash that put modifies, so it is read only while building the
    // argument and must not be used after the call.
    devices.put(key, existing && existing->isLocal ? candidate.markedLocal() : candidate);
    return true;
}

QList<DiscoveredDevice> &sortDiscoveredDevices(QList<DiscoveredDevice> &list)
{
    std::sort(list.begin(), list.end(), [](const DiscoveredDevice &a, const DiscoveredDevice &b) {
        if (const int byType = a.productType.compare(b.productType); byType != 0)
            return byType < 0;
        if (const int bySerial = a.serial.compare(b.serial); bySerial != 0)
            return bySerial < 0;
        return a.address.toString().compare(b.address.toString()) < 0;
    });
    return list;
}

QList<DiscoveredDevice> sortedDevices(const DiscoveredDeviceMap &devices)
{
    QList<DiscoveredDevice> list = devices.values();
    return sortDiscoveredDevices(list);
}
