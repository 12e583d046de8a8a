#pragma once

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QString>

// One device as found on the network (or described from a saved device). A reply is
// only a hint of what answers there: nothing trusts it beyond showing the device.
struct DiscoveredDevice {
    QString productType;
    QString serial;
    QHostAddress address;
    int port = 0;
    QDateTime seenAt;
    bool isLocal = false;

    DiscoveredDevice markedLocal() const
    {
        DiscoveredDevice copy = *this;
        copy.isLocal = true;
        return copy;
    }
    bool operator==(const DiscoveredDevice &) const = default;
};

Q_DECLARE_METATYPE(DiscoveredDevice)
