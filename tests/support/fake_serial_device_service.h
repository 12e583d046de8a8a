#pragma once

#include "device_tools/serial/serial_device_service.h"

#include <QList>
#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FakeSerialConnection;

// What a fake connection saw, in order, with the fake clock's time.
struct FakeSerialEvent {
    enum class Kind { opened, write, baudRate, lines, flushInput, close };
    Kind kind;
    std::chrono::milliseconds at{0};
    QByteArray bytes;  // write
    int baudRate = 0;  // opened, baudRate
    bool dtr = false;  // lines: the state after the change
    bool rts = false;
};

// The device behind a fake port (a bootloader simulator, for instance). It answers by
// calling connection.sendToHost(); what it sends waits in the driver's input buffer until
// the event loop delivers it, so flushInput() can discard it.
class FakeSerialPeer {
public:
    virtual ~FakeSerialPeer() = default;
    virtual void opened(FakeSerialConnection &, const SerialConnectionOptions &) {}
    virtual void received(FakeSerialConnection &, const QByteArray &) {}
    virtual void linesChanged(FakeSerialConnection &, bool /*dtr*/, bool /*rts*/) {}
    virtual void baudRateChanged(FakeSerialConnection &, int) {}
};

// An in-process serial port for the flash engines' tests. It keeps the line states, the
// baud rate and the parity it was opened with, records every operation with the time of
// an injectable clock, and fails the way the real service does when closed or told to.
class FakeSerialConnection : public SerialConnection,
                             public SerialBaudRateControl,
                             public SerialControlLines,
                             public SerialBufferControl,
                             public std::enable_shared_from_this<FakeSerialConnection> {
public:
    using Clock = std::function<std::chrono::milliseconds()>;

    FakeSerialConnection(SerialConnectionOptions options, std::shared_ptr<FakeSerialPeer> peer, Clock clock,
                         std::shared_ptr<std::vector<FakeSerialEvent>> log);

    SerialInputStream *input() override { return &input_; }
    QCoro::Task<int> write(QByteArray bytes) override;
    QCoro::Task<> close() override;
    QCoro::Task<> setBaudRate(int rate) override;
    QCoro::Task<> setSignals(std::optional<bool> dtr, std::optional<bool> rts) override;
    QCoro::Task<> flushInput() override;

    // Device side.
    void sendToHost(const QByteArray &bytes);
    void failInput(const QString &detail);

    // Scripting: the most bytes one write accepts (0: no limit); a write or configuration
    // failure to raise on the next call (the message as the real service gives it).
    void setWriteChunkLimit(int limit) { writeChunkLimit_ = limit; }
    void failNextWrite(QString message) { nextWriteFailure_ = std::move(message); }
    void failNextConfiguration(QString message) { nextConfigurationFailure_ = std::move(message); }

    const SerialConnectionOptions &options() const { return options_; }
    // The connection clock's time (what its events are recorded with).
    std::chrono::milliseconds now() const { return clock_ ? clock_() : std::chrono::milliseconds(0); }
    bool dtr() const { return dtr_; }
    bool rts() const { return rts_; }
    int baudRate() const { return baudRate_; }
    bool isClosed() const { return closed_; }
    QByteArray pendingInput() const { return pendingInput_; }

private:
    void record(FakeSerialEvent event);
    void ensureOpen() const;
    void scheduleDelivery();

    SerialConnectionOptions options_;
    std::shared_ptr<FakeSerialPeer> peer_;
    Clock clock_;
    std::shared_ptr<std::vector<FakeSerialEvent>> log_;
    SerialInputStream input_;
    QByteArray pendingInput_;
    bool deliveryScheduled_ = false;
    // Opening a real port raises both lines.
    bool dtr_ = true;
    bool rts_ = true;
    int baudRate_;
    bool closed_ = false;
    int writeChunkLimit_ = 0;
    std::optional<QString> nextWriteFailure_;
    std::optional<QString> nextConfigurationFailure_;
};

class FakeSerialDeviceService : public SerialDeviceService {
public:
    FakeSerialDeviceService();

    QCoro::Task<QList<SerialPortInfo>> listPorts() override;
    QCoro::Task<std::shared_ptr<SerialConnection>> open(SerialConnectionOptions options) override;

    void setPorts(QList<SerialPortInfo> ports) { ports_ = std::move(ports); }
    void setPeer(std::shared_ptr<FakeSerialPeer> peer) { peer_ = std::move(peer); }
    // A clock for the event times; by default the time since the service was made.
    void setClock(FakeSerialConnection::Clock clock) { clock_ = std::move(clock); }
    // The next open fails with this message (as a SerialConnectionException).
    void failNextOpen(QString message) { nextOpenFailure_ = std::move(message); }

    const std::vector<FakeSerialEvent> &events() const { return *events_; }
    std::shared_ptr<FakeSerialConnection> lastConnection() const { return lastConnection_.lock(); }
    QList<SerialConnectionOptions> openedWith() const { return openedWith_; }

private:
    QList<SerialPortInfo> ports_;
    std::shared_ptr<FakeSerialPeer> peer_;
    FakeSerialConnection::Clock clock_;
    std::optional<QString> nextOpenFailure_;
    std::shared_ptr<std::vector<FakeSerialEvent>> events_ = std::make_shared<std::vector<FakeSerialEvent>>();
    std::weak_ptr<FakeSerialConnection> lastConnection_;
    QList<SerialConnectionOptions> openedWith_;
};
