#pragma once

#include "common/shared_outcome.h"
#include "device_tools/serial/serial_device_service.h"
#include "device_tools/serial/serial_port_api.h"

#include <memory>

// The serial-port service over the serial library. Listing, opening and reading run on
// background workers; concurrent listings share one enumeration.
class LibSerialDeviceService : public SerialDeviceService {
public:
    explicit LibSerialDeviceService(std::shared_ptr<const SerialPortApi> api = libSerialPortApi());

    // The one instance every caller shares.
    static LibSerialDeviceService &instance();
    // Binds the shared instance to another serial binding, for the next listing and
    // open: a machine without serial hardware binds a board behind a pseudo-terminal.
    static void bindInstance(std::shared_ptr<const SerialPortApi> api);

    QCoro::Task<QList<SerialPortInfo>> listPorts() override;
    QCoro::Task<std::shared_ptr<SerialConnection>> open(SerialConnectionOptions options) override;

private:
    static QCoro::Task<> runListing(std::shared_ptr<const SerialPortApi> api,
                                    std::shared_ptr<SharedOutcome<QList<SerialPortInfo>>> outcome);

    std::shared_ptr<const SerialPortApi> api_;
    std::shared_ptr<SharedOutcome<QList<SerialPortInfo>>> listing_;
};

// The enumeration itself (runs on a worker): every port in the library's order, with the
// details that could be read.
QList<SerialPortInfo> enumerateSerialPorts(const SerialPortApi &api);
