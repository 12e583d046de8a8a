#include "device_tools/serial/serial_port_info.h"

QString SerialPortInfo::displayName() const
{
    const std::optional<QString> &label = productName ? productName : description ? description : manufacturer;
    if (label && !label->isEmpty())
        return name + QStringLiteral(" · ") + *label;
    return name;
}
