#pragma once

#include "device_tools/serial/serial_port_info.h"

// A serial port as the port list reports a USB adapter: its name and the adapter's vendor.
inline SerialPortInfo usbPort(const char *name, int vendorId)
{
    SerialPortInfo port;
    port.name = QString::fromUtf8(name);
    port.vendorId = vendorId;
    return port;
}

// An arm's control board as the port list reports it: a CH343-style adapter with its
// serial number (the identity a binding records).
inline SerialPortInfo usbArmBoardPort(const QString &name, const QString &serialNumber)
{
    SerialPortInfo port;
    port.name = name;
    port.productName = QStringLiteral("USB Single Serial");
    port.serialNumber = serialNumber;
    port.vendorId = 0x1a86;
    port.productId = 0x55d3;
    return port;
}
