#pragma once

#include "device_setup/wifi/wifi_network.h"

#include <QString>

// &, <, >, " and ' as XML entities.
QString escapeWifiProfileXml(const QString &text);

// The Windows WLAN profile for one join (validates the request). Open networks get no
// shared key, even when a password was given.
QString buildWindowsWifiProfile(const WifiConnectionRequest &request);

// Writes the profile as "profile.xml" in a new private folder "orvexdeck_wifi_…" under the
// user's temporary folder and gives the file's path.
QString writeTemporaryWifiProfile(const QString &profile);

// Deletes the file, then its folder.
void deleteTemporaryWifiProfile(const QString &path);
