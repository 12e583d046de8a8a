#pragma once

#include "common/shared_outcome.h"
#include "device_tools/serial/serial_connection.h"
#include "device_tools/serial/serial_input_reader.h"
#include "device_tools/serial/serial_port_api.h"

#include <functional>
#include <memory>

// An open port over the serial library: non-blocking writes retried every 2 ms until the
// driver accepts something or the write time-out passes, configuration changes on the
// event loop, and an input stream fed by the attached reader. Closed from the moment
// close() is called.
class LibSerialConnection : public SerialConnection,
                            public SerialBaudRateControl,
                            public SerialControlLines,
                            public SerialBufferControl,
                            public std::enable_shared_from_this<LibSerialConnection> {
public:
    LibSerialConnection(std::shared_ptr<const SerialPortApi> api, SerialPortHandle port,
                        std::unique_ptr<SerialInputReader> reader, std::chrono::milliseconds writeTimeout);
    ~LibSerialConnection() override;

    SerialInputStream *input() override { return &input_; }
    QCoro::Task<int> write(QByteArray bytes) override;
    QCoro::Task<> close() override;
    QCoro::Task<> setBaudRate(int rate) override;
    QCoro::Task<> setSignals(std::optional<bool> dtr, std::optional<bool> rts) override;
    QCoro::Task<> flushInput() override;

    bool isClosed() const { return bool(closing_); }

private:
    void ensureOpen() const;
    void updateConfig(const std::function<void(SerialPortConfig &)> &change);
    static QCoro::Task<> runClose(std::shared_ptr<LibSerialConnection> self,
                                  std::shared_ptr<SharedOutcome<NoValue>> outcome);

    std::shared_ptr<const SerialPortApi> api_;
    SerialPortHandle port_;
    std::unique_ptr<SerialInputReader> reader_;
    std::chrono::milliseconds writeTimeout_;
    SerialInputStream input_;
    std::shared_ptr<SharedOutcome<NoValue>> closing_;
};
