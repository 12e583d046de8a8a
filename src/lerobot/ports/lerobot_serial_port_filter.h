#pragma once

#include "device_tools/serial/serial_port_info.h"

#include <QList>

// The ports that can be an arm: each name once (the first port of a trimmed name
// wins), without the Bluetooth, debug-console and rfcomm ports every computer has.
QList<SerialPortInfo> filterLeRobotSerialPorts(const QList<SerialPortInfo> &ports);
