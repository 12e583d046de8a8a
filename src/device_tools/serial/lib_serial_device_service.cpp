#include "device_tools/serial/lib_serial_device_service.h"

#include "device_tools/serial/lib_serial_connection.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <optional>

namespace {

// What the opening worker hands back: an error text, or nothing on success.
std::optional<QString> openAndConfigureSerialPort(const SerialPortApi &api, SerialPortHandle port,
                                                  const SerialConnectionOptions &options)
{
    try {
        if (api.open(port) < 0)
            return SerialPortError::last(api).toString();
        SerialPortConfig config;
        config.baudRate = options.baudRate;
        config.dataBits = options.dataBits;
        config.stopBits = options.stopBits;
        config.parity = options.parity;
        config.flowControl = options.flowControl;
        if (api.setConfig(port, config) < 0)
            return SerialPortError::last(api).toString();
        return std::nullopt;
    } catch (const OrvexException &error) {
        return error.toString();
    } catch (const std::exception &) {
        // A library's own text is not for users.
        return QStringLiteral("未知错误");
    }
}

} // namespace

QList<SerialPortInfo> enumerateSerialPorts(const SerialPortApi &api)
{
    QStringList names;
    if (api.listPorts(names) < 0)
        return {};
    QList<SerialPortInfo> ports;
    for (const QString &name : names) {
        SerialPortInfo info;
        info.name = name;
        SerialPortHandle port = nullptr;
        if (api.getPortByName(name.toUtf8(), &port) < 0 || !port) {
            ports.append(info);
            continue;
        }
        info.description = api.portDescription(port);
        info.manufacturer = api.usbManufacturer(port);
        info.productName = api.usbProduct(port);
        info.serialNumber = api.usbSerial(port);
        int vendorId = 0;
        int productId = 0;
        if (api.usbVidPid(port, &vendorId, &productId) >= 0) {
            info.vendorId = vendorId;
            info.productId = productId;
        }
        ports.append(info);
        api.freePort(port);
    }
    return ports;
}

LibSerialDeviceService::LibSerialDeviceService(std::shared_ptr<const SerialPortApi> api) : api_(std::move(api)) {}

LibSerialDeviceService &LibSerialDeviceService::instance()
{
    static LibSerialDeviceService service;
    return service;
}

void LibSerialDeviceService::bindInstance(std::shared_ptr<const SerialPortApi> api)
{
    LibSerialDeviceService &service = instance();
    service.api_ = std::move(api);
    service.listing_.reset();
}

QCoro::Task<QList<SerialPortInfo>> LibSerialDeviceService::listPorts()
{
    auto listing = listing_;
    if (!listing || listing->isSettled()) {
        listing = std::make_shared<SharedOutcome<QList<SerialPortInfo>>>();
        listing_ = listing;
        runListing(api_, listing);
    }
    auto waiting = SharedOutcome<QList<SerialPortInfo>>::wait(listing);
    QList<SerialPortInfo> ports = co_await waiting;
    co_return ports;
}

QCoro::Task<> LibSerialDeviceService::runListing(std::shared_ptr<const SerialPortApi> api,
                                                 std::shared_ptr<SharedOutcome<QList<SerialPortInfo>>> outcome)
{
    QList<SerialPortInfo> ports;
    try {
        // Kept in locals: GCC 12 destroys temporaries of a co_await expression twice.
        auto enumerate = [api] { return enumerateSerialPorts(*api); };
        QFuture<QList<SerialPortInfo>> future = QtConcurrent::run(enumerate);
        ports = co_await future;
    } catch (...) {
        ports.clear();
    }
    outcome->succeed(ports);
}

QCoro::Task<std::shared_ptr<SerialConnection>> LibSerialDeviceService::open(SerialConnectionOptions options)
{
    options.validate();
    const QString name = options.portName.trimmed();
    auto api = api_;
    SerialPortHandle port = nullptr;
    if (api->getPortByName(name.toUtf8(), &port) < 0 || !port)
        throw SerialConnectionException(
            SerialMessages::failure(QStringLiteral("串口打开失败"), SerialPortError::last(*api).toString()));

    std::unique_ptr<SerialInputReader> reader;
    try {
        // Kept in locals: GCC 12 destroys temporaries of a co_await expression twice.
        auto openAndConfigure = [api, port, options] { return openAndConfigureSerialPort(*api, port, options); };
        QFuture<std::optional<QString>> future = QtConcurrent::run(openAndConfigure);
        const std::optional<QString> error = co_await future;
        if (error)
            throw SerialConnectionException(SerialMessages::failure(QStringLiteral("串口打开失败"), *error));
        reader = std::make_unique<SerialInputReader>(api, port, name, options.readMode, options.readTimeout);
        co_return std::make_shared<LibSerialConnection>(api, port, std::move(reader), options.writeTimeout);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (reader)
            reader.reset();
        api->close(port);
        api->freePort(port);
        try {
            std::rethrow_exception(failure);
        } catch (const SerialConnectionException &) {
            throw;
        } catch (...) {
            throw SerialConnectionException(
                SerialMessages::failure(QStringLiteral("串口连接失败"), SerialMessages::errorDetail(failure)));
        }
    }
}
