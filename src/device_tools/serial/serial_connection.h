#pragma once

#include "common/orvex_exception.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

// A failure of the serial-port layer; the message is a complete user-facing sentence.
class SerialConnectionException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

// Which input reader an open port gets: one driven by the library's port events, or
// one looping on blocking reads.
enum class SerialReadMode { eventDriven, blocking };

struct SerialConnectionOptions {
    QString portName;
    int baudRate = 115200;
    int dataBits = 8;
    int stopBits = 1;
    int parity = 0;      // the library's code: 0 none, 2 even
    int flowControl = 0; // the library's code: 0 none
    std::chrono::milliseconds readTimeout{20};
    SerialReadMode readMode = SerialReadMode::eventDriven;
    std::chrono::milliseconds writeTimeout{1200};

    // Fails with "请选择串口。" for a port name that is blank after trimming.
    void validate() const;
};

// The bytes received from a port, in arrival order. Delivery starts with listen();
// a read failure arrives as `failed` (a SerialConnectionException's message) and is
// followed by `finished`, as is the end of reading at close.
class SerialInputStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts delivery (the reader starts with the first listener). Idempotent.
    void listen();
    bool isListening() const { return listening_; }
    bool isFinished() const { return finished_; }

    // For the connection that feeds this stream.
    void setOnListen(std::function<void()> onListen) { onListen_ = std::move(onListen); }
    void deliver(const QByteArray &chunk);
    void fail(const QString &message);
    void finish();

Q_SIGNALS:
    void received(const QByteArray &chunk);
    void failed(const QString &message);
    void finished();

private:
    std::function<void()> onListen_;
    bool listening_ = false;
    bool finished_ = false;
};

// One open serial port.
class SerialConnection {
public:
    virtual ~SerialConnection();

    virtual SerialInputStream *input() = 0;
    // How many bytes the driver accepted: at least 1 for a non-empty buffer, 0 for an
    // empty one. The caller writes the rest (see writeSerialFully).
    virtual QCoro::Task<int> write(QByteArray bytes) = 0;
    virtual QCoro::Task<> close() = 0;
};

// Capabilities a connection may offer besides SerialConnection (find them with
// dynamic_cast).
class SerialBaudRateControl {
public:
    virtual ~SerialBaudRateControl();
    virtual QCoro::Task<> setBaudRate(int rate) = 0;
};

class SerialControlLines {
public:
    virtual ~SerialControlLines();
    // Each line given is asserted (true) or released (false); a line not given keeps its state.
    virtual QCoro::Task<> setSignals(std::optional<bool> dtr, std::optional<bool> rts) = 0;
};

class SerialBufferControl {
public:
    virtual ~SerialBufferControl();
    // Discards input the driver holds and has not yet delivered.
    virtual QCoro::Task<> flushInput() = 0;
};

// Writes the whole buffer, each call with the bytes not yet accepted; fails with a
// message beginning with label when a call accepts nothing or reports too much.
QCoro::Task<> writeSerialFully(SerialConnection &connection, QByteArray bytes, QString label);

namespace SerialMessages {
inline const QString closed = QStringLiteral("串口连接已经关闭。");
inline const QString blankPortName = QStringLiteral("请选择串口。");
inline const QString baudRateBelowOne = QStringLiteral("波特率必须大于 0。");

// "prefix：detail"
QString failure(const QString &prefix, const QString &detail);
// A library error's trimmed message, or "串口错误 <code>" when it has none; any other
// failure's text form.
QString errorDetail(std::exception_ptr failure);
QString writeTimeout(std::chrono::milliseconds limit);
} // namespace SerialMessages
