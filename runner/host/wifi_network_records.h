#pragma once

#include "host/wifi_interface_client.h"

#include <QVariantList>

// The records the "orvexdeck/wifi" channel sends: maps with "ssid", "signalPercent",
// "secure" and "connected".

// 2 × (RSSI + 100), within 0..100.
int wifiSignalPercent(int rssiDbm);

// The joined network alone (connected), or empty when there is no interface or the
// interface is not joined.
QVariantList currentWifiNetworkRecords(const std::optional<WifiInterfaceReading> &interface);

// One record per name (the strongest access point; the first one met on a tie), no
// empty names, ordered joined network first, then the robots' "ZQ-" hotspots, then
// stronger signal; ties keep the order first seen. A joined network the scan missed
// goes in front. Empty when there is no interface or the scan failed.
QVariantList scannedWifiNetworkRecords(const std::optional<WifiInterfaceReading> &interface,
                                       const std::optional<QList<WifiScannedNetwork>> &scan);

// Reads the interface and scans with the client; blocks for the whole scan.
QVariantList scanWifiNetworks(WifiInterfaceClient &client);
