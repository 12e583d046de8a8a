#pragma once

#include "device_setup/wifi/wifi_command_runner.h"
#include "device_setup/wifi/wifi_scanner.h"

class MethodChannelRegistry;

// "orvexdeck/mobile_network" on Linux, so the phone layout run on a Linux laptop can put
// the laptop on a robot's Wi-Fi: "scanWifiNetworks", "currentWifiNetwork" and
// "connectWifi" over NetworkManager's nmcli (argument lists only, the password on its
// standard input); "androidSdkInt" and "openWifiSettings" answer "not implemented".
// Never throws: a failure answers an error with a fixed code (and the join's message).
// A computer without Wi-Fi answers its active wired connections instead (records with
// "wired": true), as the desktop wizard's scan does.
void registerLinuxMobileNetworkChannel(MethodChannelRegistry &registry, WifiCommandRunner runner = runWifiCommand,
                                       WiredConnectionLister wiredConnections = activeWiredConnections);
