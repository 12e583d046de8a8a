#pragma once

#include "common/shared_outcome.h"
#include "device_tools/serial/serial_connection.h"
#include "device_tools/serial/serial_port_api.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <memory>

// Reads a port on a worker thread of its own and hands chunks to the event loop.
// The event-driven reader waits on the port's receive and error events (at most the
// read time-out each time) and reads exactly the bytes waiting; the blocking reader
// loops on blocking reads of at most 256 bytes. Each worker run has a generation:
// messages of a run that has been stopped are ignored. A read failure is sent as one
// error record and ends the run; the reader never restarts after its run ended.
class SerialInputReader : public QObject {
    Q_OBJECT
public:
    // The record a worker sends for a read failure: the marker, whether it is a library
    // error, its code (or nothing), its message, and where it happened.
    static inline const QString errorRecordMarker = QStringLiteral("orvexdeck-serial-read-error-v1");

    SerialInputReader(std::shared_ptr<const SerialPortApi> api, SerialPortHandle port, QString portName,
                      SerialReadMode mode, std::chrono::milliseconds readTimeout);
    ~SerialInputReader() override;

    // Starts the worker unless closed or already running.
    void start();
    // Stops the worker and waits until its run has finished.
    QCoro::Task<> stop();
    // Marks the reader closed, stops it and ends the stream; later calls share the first.
    QCoro::Task<> close();

    bool isClosed() const { return closed_; }
    unsigned timeoutMs() const { return timeoutMs_; }

Q_SIGNALS:
    void received(const QByteArray &chunk);
    // The failure as the stream reports it (a SerialPortError or another failure).
    void failed(std::exception_ptr failure);
    void ended();
    void runFinished();

private:
    void handleMessage(quint64 generation, const QVariant &message);
    void handleRunEnd(quint64 generation);
    static QCoro::Task<> runClose(QPointer<SerialInputReader> reader, std::shared_ptr<SharedOutcome<NoValue>> outcome);

    std::shared_ptr<const SerialPortApi> api_;
    SerialPortHandle port_;
    QString portName_;
    SerialReadMode mode_;
    unsigned timeoutMs_;
    quint64 generation_ = 0; // 0: no current run
    quint64 lastGeneration_ = 0;
    std::shared_ptr<std::atomic_bool> stopFlag_;
    QThread *thread_ = nullptr;
    bool closed_ = false;
    std::shared_ptr<SharedOutcome<NoValue>> closing_;
};
