#pragma once

#include "common/orvex_exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

// The serial library's calls that the serial service makes, as one table so that the
// service's own logic can run over another binding (a termios pair in tests, since the
// library refuses pseudo-terminals). Results follow the library: 0 or a count on
// success, a negative return code on failure, after which lastErrorCode and
// lastErrorMessage describe the operating system's error.
using SerialPortHandle = void *;
using SerialEventSetHandle = void *;

// A port configuration; -1 in a field leaves that setting as it is.
struct SerialPortConfig {
    int baudRate = -1;
    int dataBits = -1;
    int parity = -1;
    int stopBits = -1;
    int flowControl = -1;
    int dtr = -1;
    int rts = -1;
};

struct SerialPortApi {
    std::function<int(QStringList &names)> listPorts;
    std::function<int(const QByteArray &name, SerialPortHandle *port)> getPortByName;
    std::function<void(SerialPortHandle port)> freePort;
    std::function<std::optional<QString>(SerialPortHandle port)> portDescription;
    std::function<std::optional<QString>(SerialPortHandle port)> usbManufacturer;
    std::function<std::optional<QString>(SerialPortHandle port)> usbProduct;
    std::function<std::optional<QString>(SerialPortHandle port)> usbSerial;
    std::function<int(SerialPortHandle port, int *vendorId, int *productId)> usbVidPid;
    // Opens for reading and writing.
    std::function<int(SerialPortHandle port)> open;
    std::function<int(SerialPortHandle port)> close;
    std::function<int(SerialPortHandle port, SerialPortConfig &config)> getConfig;
    std::function<int(SerialPortHandle port, const SerialPortConfig &config)> setConfig;
    std::function<int(SerialPortHandle port)> flushInput;
    std::function<int(SerialPortHandle port)> inputWaiting;
    std::function<int(SerialPortHandle port, char *buffer, std::size_t count)> nonblockingRead;
    std::function<int(SerialPortHandle port, char *buffer, std::size_t count, unsigned timeoutMs)> blockingRead;
    std::function<int(SerialPortHandle port, const char *buffer, std::size_t count)> nonblockingWrite;
    // An event set watching the port for received data and errors.
    std::function<SerialEventSetHandle(SerialPortHandle port)> newEventSet;
    std::function<int(SerialEventSetHandle events, unsigned timeoutMs)> wait;
    std::function<void(SerialEventSetHandle events)> freeEventSet;
    std::function<int()> lastErrorCode;
    std::function<QString()> lastErrorMessage;
};

// The binding to libserialport.
std::shared_ptr<const SerialPortApi> libSerialPortApi();

// A failure reported by the serial library: its message and error code.
class SerialPortError : public OrvexException {
public:
    SerialPortError(QString message, int errorCode);

    int errorCode() const { return errorCode_; }
    QString className() const override;
    // "SerialPortError: message, errno = code" (the library's own text form).
    QString toString() const override;

    // The library's last error, read right after a failed call.
    static SerialPortError last(const SerialPortApi &api);

private:
    int errorCode_;
};
