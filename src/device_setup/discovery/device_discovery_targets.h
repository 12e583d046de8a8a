#pragma once

#include "device_setup/discovery/ipv4_interfaces.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>

// Asynchronous list of IPv4 addresses to probe.
using DeviceDiscoveryTargetProvider = std::function<QCoro::Task<QStringList>()>;

// One interface of the operating system's list with its IPv4 addresses.
struct SystemInterfaceAddresses {
    QString name;
    QList<QHostAddress> addresses;
};

// The operating system's interface list (IPv4 addresses only).
QList<SystemInterfaceAddresses> listSystemInterfaces();

// Runs `ifconfig` (1 s limit) and parses it; empty on any failure. Not on the search
// path (Linux keeps it in sbin folders), it is looked for there too.
QCoro::Task<QList<Ipv4InterfaceInfo>> ifconfigInterfaces();

// 127.0.0.1, then each ifconfig interface's broadcast address (printed or computed);
// when that gives none, a.b.c.255 of every usable system address, then 255.255.255.255.
QStringList broadcastTargetsFrom(const QList<Ipv4InterfaceInfo> &ifconfig,
                                 const QList<SystemInterfaceAddresses> &system);

// 127.0.0.1, then the usable addresses of every system interface that is not excluded;
// when that gives none, the ifconfig addresses.
QStringList directTargetsFrom(const QList<SystemInterfaceAddresses> &system, const QList<Ipv4InterfaceInfo> &ifconfig);

// Every host of every ifconfig subnet (see enumerateSubnetHosts), each once, at most maxTotal.
QStringList sweepTargetsFrom(const QList<Ipv4InterfaceInfo> &ifconfig, int maxHostsPerSubnet, int maxTotal);

QCoro::Task<QStringList> defaultDeviceDiscoveryTargets();
QCoro::Task<QStringList> defaultDeviceDiscoveryDirectTargets();
QCoro::Task<QStringList> defaultDeviceDiscoverySweepTargets(int maxHostsPerSubnet = 1024, int maxTotal = 4096);
