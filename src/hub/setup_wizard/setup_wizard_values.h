#pragma once

#include "device_setup/discovery/discovered_device.h"
#include "device_setup/wifi/wifi_network.h"

#include <QList>
#include <QVariantMap>

#include <optional>

// The wizard's records as the QML views see them, and back.

// {ssid, signalPercent (null when unknown), secure, connected, recommended, bars}.
QVariantMap wifiNetworkValue(const WifiNetwork &network);
WifiNetwork wifiNetworkFromValue(const QVariantMap &value);

// Lit bars of the four-bar signal meter: none for an unknown signal, else the signal
// divided by 25 and rounded up, at least one.
int wifiSignalBars(std::optional<int> signalPercent);

// The network the Wi-Fi step picks for the user: the connected one, else the first
// robot hotspot, else the first network. Empty list: none.
std::optional<WifiNetwork> preferredWifiNetwork(const QList<WifiNetwork> &networks);

// "<serial>@<dotted address>": one simulator mark per address of a device.
QString simulatorKey(const DiscoveredDevice &device);

// {productType, serial, address, port, simKey}.
QVariantMap discoveredDeviceValue(const DiscoveredDevice &device);
DiscoveredDevice discoveredDeviceFromValue(const QVariantMap &value);

// Same device at the same address (the identity key and the address text).
bool isSameDiscoveredDevice(const DiscoveredDevice &a, const DiscoveredDevice &b);
