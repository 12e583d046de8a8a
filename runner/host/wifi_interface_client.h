#pragma once

#include <QList>
#include <QString>

#include <optional>

// The default Wi-Fi interface as it stands: the joined network's name (empty when not
// joined), its signal and whether it uses any security.
struct WifiInterfaceReading {
    QString ssid;
    int rssiDbm = 0;
    bool secure = false;
};

// One access point seen by a scan. An absent name is an empty one.
struct WifiScannedNetwork {
    QString ssid;
    int rssiDbm = 0;
    bool supportsOpenMode = false;
};

// The system's Wi-Fi client (CoreWLAN on macOS). Both calls may run on any thread.
class WifiInterfaceClient {
public:
    virtual ~WifiInterfaceClient() = default;

    // The default interface, or nothing when the machine has none.
    virtual std::optional<WifiInterfaceReading> defaultInterface() = 0;
    // Scans for networks of any name on the default interface; blocks until the scan
    // ends. Nothing when the scan fails.
    virtual std::optional<QList<WifiScannedNetwork>> scanForNetworks() = 0;
};
