#pragma once

#include "device_setup/wifi/wifi_network.h"

#include <QList>

// The computer's active wired connections as connected network entries: Ethernet
// interfaces that are up, have a carrier and hold an address that is not link-local.
QList<WifiNetwork> activeWiredConnections();
