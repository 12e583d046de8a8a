#pragma once

#include <QDateTime>
#include <QHostAddress>
#include <QString>

// One device as found on the network (or described from a saved device).
struct DiscoveredDevice {
    QString productType;
    QString serial;
    QHostAddress address;
    int port = 0;
    QDateTime seenAt;
    bool isLocal = false;
};
