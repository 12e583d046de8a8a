#include "device_tools/serial/serial_connection.h"

#include "device_tools/serial/serial_port_api.h"

QString SerialConnectionException::className() const { return QStringLiteral("SerialConnectionException"); }

void SerialConnectionOptions::validate() const
{
    if (portName.trimmed().isEmpty())
        throw SerialConnectionException(SerialMessages::blankPortName);
}

void SerialInputStream::listen()
{
    if (listening_ || finished_)
        return;
    listening_ = true;
    if (onListen_)
        onListen_();
}

void SerialInputStream::deliver(const QByteArray &chunk)
{
    if (!finished_)
        Q_EMIT received(chunk);
}

void SerialInputStream::fail(const QString &message)
{
    if (!finished_)
        Q_EMIT failed(message);
}

void SerialInputStream::finish()
{
    if (finished_)
        return;
    finished_ = true;
    Q_EMIT finished();
}

SerialConnection::~SerialConnection() = default;
SerialBaudRateControl::~SerialBaudRateControl() = default;
SerialControlLines::~SerialControlLines() = default;
SerialBufferControl::~SerialBufferControl() = default;

QCoro::Task<> writeSerialFully(SerialConnection &connection, QByteArray bytes, QString label)
{
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        QByteArray rest = bytes.mid(offset);
        auto writing = connection.write(std::move(rest));
        const int count = co_await writing;
        if (count < 1)
            break;
        if (count > bytes.size() - offset)
            throw SerialConnectionException(label + QStringLiteral("：串口返回了无效的写入长度。"));
        offset += count;
    }
    if (offset < bytes.size())
        throw SerialConnectionException(label + QStringLiteral("：串口未写入任何数据。"));
}

namespace SerialMessages {

QString failure(const QString &prefix, const QString &detail) { return prefix + QStringLiteral("：") + detail; }

QString errorDetail(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SerialPortError &error) {
        const QString message = error.message().trimmed();
        return message.isEmpty() ? QStringLiteral("串口错误 ") + QString::number(error.errorCode()) : message;
    } catch (const OrvexException &error) {
        return error.toString();
    } catch (...) {
        // A library's own text is not for users.
        return QStringLiteral("未知错误");
    }
}

QString writeTimeout(std::chrono::milliseconds limit)
{
    return QStringLiteral("串口写入超时（") + QString::number(limit.count())
           + QStringLiteral(" ms 内驱动未接受数据）。请确认设备仍已连接、处于烧录模式，且串口未被其他程序占用。");
}

} // namespace SerialMessages
