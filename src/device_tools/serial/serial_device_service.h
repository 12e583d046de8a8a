#pragma once

#include "device_tools/serial/serial_connection.h"
#include "device_tools/serial/serial_port_info.h"

#include <QList>
#include <qcoro/qcorotask.h>

#include <memory>

// Lists the computer's serial ports and opens one for a flash engine.
class SerialDeviceService {
public:
    virtual ~SerialDeviceService();

    // Never fails: a failed enumeration gives an empty list.
    virtual QCoro::Task<QList<SerialPortInfo>> listPorts() = 0;
    virtual QCoro::Task<std::shared_ptr<SerialConnection>> open(SerialConnectionOptions options) = 0;
};
