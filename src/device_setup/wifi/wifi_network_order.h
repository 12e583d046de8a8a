#pragma once

#include "device_setup/wifi/wifi_network.h"

#include <QList>

// One entry per exact name, in first-seen order: the stronger signal (absent counts as
// -1, a tie keeps the earlier), secure or connected when either entry is.
QList<WifiNetwork> deduplicateNetworks(const QList<WifiNetwork> &networks);

// Deduplicated, then connected first, robots' hotspots next, then strongest signal first.
QList<WifiNetwork> sortNetworks(const QList<WifiNetwork> &networks);
