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
