#pragma once

#include "device_setup/wifi/wifi_network.h"

#include <QList>
#include <QStringList>
#include <QVariant>

#include <optional>

// Splits one line of nmcli's terse output at every unescaped colon; a backslash makes the
// next character literal and is dropped.
QStringList splitNmcliFields(const QString &line);

// nmcli -t -f ACTIVE,SSID,SECURITY,SIGNAL dev wifi list: one network per usable line
// (deduplicated). Lines with three fields have no ACTIVE field.
QList<WifiNetwork> parseNmcliScan(const QString &output);

// The name of the active network in nmcli -t -f ACTIVE,SSID dev wifi list output.
std::optional<QString> parseNmcliActiveSsid(const QString &output);

// netsh wlan show interfaces: the current network's name (not the BSSID line).
std::optional<QString> parseNetshCurrentSsid(const QString &output);

// netsh wlan show networks mode=bssid: one network per SSID block, keeping the strongest
// access point's signal (deduplicated).
QList<WifiNetwork> parseNetshScan(const QString &output, const std::optional<QString> &currentSsid);

// The host channel's answer to "scanWifiNetworks". Nothing when the answer cannot be
// read (a signal that is not a number, for instance).
std::optional<QList<WifiNetwork>> parseWifiChannelNetworks(const QVariant &answer);

// networksetup -listallhardwareports: the Wi-Fi device (en0 ...), if any.
std::optional<QString> parseMacOSWifiDevice(const QString &output);

// networksetup -getairportnetwork <device>: "Current Wi-Fi Network: <name>".
std::optional<QString> parseMacOSCurrentNetwork(const QString &output);
