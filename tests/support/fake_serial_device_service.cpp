#include "support/fake_serial_device_service.h"

#include <QElapsedTimer>
#include <QTimer>

FakeSerialConnection::FakeSerialConnection(SerialConnectionOptions options, std::shared_ptr<FakeSerialPeer> peer,
                                           Clock clock, std::shared_ptr<std::vector<FakeSerialEvent>> log)
    : options_(std::move(options)), peer_(std::move(peer)), clock_(std::move(clock)), log_(log),
      baudRate_(options_.baudRate)
{
    input_.setOnListen([this] { scheduleDelivery(); });
}

void FakeSerialConnection::record(FakeSerialEvent event)
{
    event.at = clock_();
    log_->push_back(std::move(event));
}

void FakeSerialConnection::ensureOpen() const
{
    if (closed_)
        throw SerialConnectionException(SerialMessages::closed);
}

QCoro::Task<int> FakeSerialConnection::write(QByteArray bytes)
{
    ensureOpen();
    if (bytes.isEmpty())
        co_return 0;
    if (nextWriteFailure_) {
        const QString message = *std::exchange(nextWriteFailure_, std::nullopt);
        throw SerialConnectionException(message);
    }
    if (writeChunkLimit_ > 0 && bytes.size() > writeChunkLimit_)
        bytes.truncate(writeChunkLimit_);
    record({FakeSerialEvent::Kind::write, {}, bytes});
    if (peer_)
        peer_->received(*this, bytes);
    co_return int(bytes.size());
}

QCoro::Task<> FakeSerialConnection::setBaudRate(int rate)
{
    if (rate < 1)
        throw SerialConnectionException(SerialMessages::baudRateBelowOne);
    ensureOpen();
    if (nextConfigurationFailure_)
        throw SerialConnectionException(*std::exchange(nextConfigurationFailure_, std::nullopt));
    baudRate_ = rate;
    FakeSerialEvent event{FakeSerialEvent::Kind::baudRate};
    event.baudRate = rate;
    record(event);
    if (peer_)
        peer_->baudRateChanged(*this, rate);
    co_return;
}

QCoro::Task<> FakeSerialConnection::setSignals(std::optional<bool> dtr, std::optional<bool> rts)
{
    ensureOpen();
    if (nextConfigurationFailure_)
        throw SerialConnectionException(*std::exchange(nextConfigurationFailure_, std::nullopt));
    if (dtr)
        dtr_ = *dtr;
    if (rts)
        rts_ = *rts;
    FakeSerialEvent event{FakeSerialEvent::Kind::lines};
    event.dtr = dtr_;
    event.rts = rts_;
    record(event);
    if (peer_)
        peer_->linesChanged(*this, dtr_, rts_);
    co_return;
}

QCoro::Task<> FakeSerialConnection::flushInput()
{
    ensureOpen();
    pendingInput_.clear();
    record({FakeSerialEvent::Kind::flushInput});
    co_return;
}

QCoro::Task<> FakeSerialConnection::close()
{
    if (!closed_) {
        closed_ = true;
        pendingInput_.clear();
        record({FakeSerialEvent::Kind::close});
        input_.finish();
    }
    co_return;
}

void FakeSerialConnection::sendToHost(const QByteArray &bytes)
{
    if (closed_)
        return;
    pendingInput_ += bytes;
    scheduleDelivery();
}

void FakeSerialConnection::failInput(const QString &detail)
{
    if (closed_)
        return;
    input_.fail(SerialMessages::failure(QStringLiteral("串口读取失败"), detail));
    input_.finish();
}

void FakeSerialConnection::scheduleDelivery()
{
    if (deliveryScheduled_ || !input_.isListening())
        return;
    deliveryScheduled_ = true;
    std::weak_ptr<FakeSerialConnection> weak = weak_from_this();
    QTimer::singleShot(0, &input_, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->deliveryScheduled_ = false;
        if (self->closed_ || self->pendingInput_.isEmpty())
            return;
        self->input_.deliver(std::exchange(self->pendingInput_, QByteArray()));
    });
}

FakeSerialDeviceService::FakeSerialDeviceService()
{
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    clock_ = [started] { return std::chrono::milliseconds(started->elapsed()); };
}

QCoro::Task<QList<SerialPortInfo>> FakeSerialDeviceService::listPorts()
{
    co_return QList<SerialPortInfo>(ports_);
}

QCoro::Task<std::shared_ptr<SerialConnection>> FakeSerialDeviceService::open(SerialConnectionOptions options)
{
    options.validate();
    options.portName = options.portName.trimmed();
    if (nextOpenFailure_)
        throw SerialConnectionException(*std::exchange(nextOpenFailure_, std::nullopt));
    openedWith_.append(options);
    auto connection = std::make_shared<FakeSerialConnection>(options, peer_, clock_, events_);
    lastConnection_ = connection;
    FakeSerialEvent event{FakeSerialEvent::Kind::opened};
    event.at = clock_();
    event.baudRate = options.baudRate;
    events_->push_back(event);
    if (peer_)
        peer_->opened(*connection, options);
    co_return connection;
}
