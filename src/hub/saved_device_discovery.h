#pragma once

#include "common/saved_device.h"
#include "device_setup/discovery/discovered_device.h"

#include <QHostAddress>

// Whether a saved record is a board product rather than a network robot.
bool isSavedBoard(const SavedDevice &device);

// A saved host as an address: the loopback address when it is not one.
QHostAddress hostAddressOrLoopback(const QString &host);

// The discovered-device view of a saved record: its host as an address (the loopback
// address when it is not one), never local.
DiscoveredDevice savedDeviceAsDiscovered(const SavedDevice &device);
