#pragma once

#include "dovrel/dovrel_system_info.h"

#include <QString>

// The robot's Wi-Fi configuration script (wifi_conf.py) and what goes into it.

// A Python string literal for the text: printable text as 'text' with backslashes
// doubled and quotes escaped ('O\'Neil'); control and other unprintable characters as
// Python escapes, so the file stays one valid line per value.
QString dovrelPythonLiteral(const QString &text);

// The script for the mode with the client network's name and password and the hotspot
// password.
QString dovrelWifiConf(DovrelWifiMode mode, const QString &staSsid, const QString &staPassword,
                       const QString &apPassword);

// A Python program for the robot: given the new script's path, it puts the hotspot
// password of the installed /etc/wifi/wifi_conf.py, when that file has one, in place of
// the script's, so a switch never changes a hotspot password the robot already has.
QString dovrelApPasswordFiller();

// Whether WPA can take the network: a name (trimmed) of 1 to 32 UTF-8 bytes and a
// password of 8 to 63 characters, neither holding control characters. Anything else
// would leave the robot off Wi-Fi.
bool dovrelStaInputAcceptable(const QString &ssid, const QString &password);
