#include "device_tools/serial/lib_serial_connection.h"

#include <QElapsedTimer>
#include <qcoro/qcorotimer.h>

namespace {

// EAGAIN on macOS (35) and Linux (11): the driver has no room for now.
bool isTemporarilyUnavailable(const SerialPortError &error)
{
    return error.errorCode() == 35 || error.errorCode() == 11
           || error.toString().toLower().contains(QStringLiteral("temporarily unavailable"));
}

} // namespace

LibSerialConnection::LibSerialConnection(std::shared_ptr<const SerialPortApi> api, SerialPortHandle port,
                                         std::unique_ptr<SerialInputReader> reader,
                                         std::chrono::milliseconds writeTimeout)
    : api_(std::move(api)), port_(port), reader_(std::move(reader)), writeTimeout_(writeTimeout)
{
    SerialInputReader *reader_raw = reader_.get();
    input_.setOnListen([reader_raw] { reader_raw->start(); });
    QObject::connect(reader_raw, &SerialInputReader::received, &input_, &SerialInputStream::deliver);
    QObject::connect(reader_raw, &SerialInputReader::failed, &input_, [this](std::exception_ptr failure) {
        input_.fail(SerialMessages::failure(QStringLiteral("串口读取失败"), SerialMessages::errorDetail(failure)));
    });
    QObject::connect(reader_raw, &SerialInputReader::ended, &input_, &SerialInputStream::finish);
}

LibSerialConnection::~LibSerialConnection()
{
    // A connection dropped without close(): stop the worker before the port goes.
    if (!closing_ && port_) {
        reader_.reset();
        api_->close(port_);
        api_->freePort(port_);
    }
}

void LibSerialConnection::ensureOpen() const
{
    if (closing_)
        throw SerialConnectionException(SerialMessages::closed);
}

QCoro::Task<int> LibSerialConnection::write(QByteArray bytes)
{
    ensureOpen();
    if (bytes.isEmpty())
        co_return 0;
    auto self = shared_from_this();
    QElapsedTimer stopwatch;
    stopwatch.start();
    while (!self->closing_) {
        int accepted = self->api_->nonblockingWrite(self->port_, bytes.constData(), std::size_t(bytes.size()));
        if (accepted < 0) {
            const SerialPortError error = SerialPortError::last(*self->api_);
            if (!isTemporarilyUnavailable(error))
                throw SerialConnectionException(SerialMessages::failure(
                    QStringLiteral("串口写入失败"), SerialMessages::errorDetail(std::make_exception_ptr(error))));
            accepted = 0;
        }
        if (accepted > 0)
            co_return accepted;
        if (stopwatch.elapsed() >= self->writeTimeout_.count())
            throw SerialConnectionException(SerialMessages::writeTimeout(self->writeTimeout_));
        // Yield to the event loop so reads keep flowing while the driver is full.
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    }
    throw SerialConnectionException(SerialMessages::closed);
}

void LibSerialConnection::updateConfig(const std::function<void(SerialPortConfig &)> &change)
{
    ensureOpen();
    SerialPortConfig config;
    if (api_->getConfig(port_, config) < 0)
        throw SerialPortError::last(*api_);
    change(config);
    if (api_->setConfig(port_, config) < 0)
        throw SerialConnectionException(SerialMessages::failure(
            QStringLiteral("串口配置失败"), SerialMessages::errorDetail(std::make_exception_ptr(SerialPortError::last(*api_)))));
}

QCoro::Task<> LibSerialConnection::setBaudRate(int rate)
{
    if (rate < 1)
        throw SerialConnectionException(SerialMessages::baudRateBelowOne);
    updateConfig([rate](SerialPortConfig &config) { config.baudRate = rate; });
    co_return;
}

QCoro::Task<> LibSerialConnection::setSignals(std::optional<bool> dtr, std::optional<bool> rts)
{
    updateConfig([dtr, rts](SerialPortConfig &config) {
        // Lines not given are left as they are, whatever the read configuration says.
        config.dtr = dtr ? int(*dtr) : -1;
        config.rts = rts ? int(*rts) : -1;
    });
    co_return;
}

QCoro::Task<> LibSerialConnection::flushInput()
{
    ensureOpen();
    if (api_->flushInput(port_) < 0)
        throw SerialConnectionException(SerialMessages::failure(
            QStringLiteral("串口缓冲清理失败"),
            SerialMessages::errorDetail(std::make_exception_ptr(SerialPortError::last(*api_)))));
    co_return;
}

QCoro::Task<> LibSerialConnection::close()
{
    if (!closing_) {
        closing_ = std::make_shared<SharedOutcome<NoValue>>();
        runClose(shared_from_this(), closing_);
    }
    auto waiting = SharedOutcome<NoValue>::wait(closing_);
    co_await waiting;
}

QCoro::Task<> LibSerialConnection::runClose(std::shared_ptr<LibSerialConnection> self,
                                            std::shared_ptr<SharedOutcome<NoValue>> outcome)
{
    std::exception_ptr readerFailure;
    try {
        co_await self->reader_->close();
    } catch (...) {
        readerFailure = std::current_exception();
    }
    std::exception_ptr portFailure;
    if (self->api_->close(self->port_) < 0)
        portFailure = std::make_exception_ptr(SerialPortError::last(*self->api_));
    self->api_->freePort(self->port_);
    self->port_ = nullptr;
    if (portFailure)
        outcome->fail(portFailure);
    else if (readerFailure)
        outcome->fail(readerFailure);
    else
        outcome->succeed(NoValue{});
}
