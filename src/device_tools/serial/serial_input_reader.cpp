#include "device_tools/serial/serial_input_reader.h"

#include "common/signal_await.h"

#include <QVariantList>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using Post = std::function<void(const QVariant &message)>;

QVariantList errorRecord(const SerialPortError &error, const char *where)
{
    return {SerialInputReader::errorRecordMarker, true, error.errorCode(), error.message(), QString::fromUtf8(where)};
}

void eventReadLoop(const SerialPortApi &api, SerialPortHandle port, unsigned timeoutMs, const std::atomic_bool &stop,
                   const Post &post)
{
    SerialEventSetHandle events = api.newEventSet(port);
    if (!events) {
        post(errorRecord(SerialPortError::last(api), "sp_new_event_set"));
        return;
    }
    std::vector<char> buffer;
    while (!stop.load()) {
        if (api.wait(events, timeoutMs) < 0) {
            post(errorRecord(SerialPortError::last(api), "sp_wait"));
            break;
        }
        if (stop.load())
            break;
        // Read exactly what is waiting; while more keeps arriving, gather it into one chunk
        // (up to 64 KiB) so a fast line costs one hand-over to the event loop, not many.
        QByteArray chunk;
        QVariant failure;
        while (chunk.size() < 64 * 1024) {
            const int waiting = api.inputWaiting(port);
            if (waiting < 0) {
                failure = errorRecord(SerialPortError::last(api), "sp_input_waiting");
                break;
            }
            if (waiting == 0)
                break;
            buffer.resize(std::size_t(waiting));
            const int count = api.nonblockingRead(port, buffer.data(), buffer.size());
            if (count < 0) {
                failure = errorRecord(SerialPortError::last(api), "sp_nonblocking_read");
                break;
            }
            if (count == 0)
                break;
            chunk.append(buffer.data(), count);
        }
        // Bytes read before a failure still arrive first.
        if (!chunk.isEmpty())
            post(chunk);
        if (failure.isValid()) {
            post(failure);
            break;
        }
    }
    api.freeEventSet(events);
}

void blockingReadLoop(const SerialPortApi &api, SerialPortHandle port, unsigned timeoutMs, const std::atomic_bool &stop,
                      const Post &post)
{
    char buffer[256];
    while (!stop.load()) {
        const int count = api.blockingRead(port, buffer, sizeof buffer, timeoutMs);
        if (count < 0) {
            post(errorRecord(SerialPortError::last(api), "sp_blocking_read"));
            return;
        }
        if (count > 0 && !stop.load())
            post(QByteArray(buffer, count));
    }
}

} // namespace

SerialInputReader::SerialInputReader(std::shared_ptr<const SerialPortApi> api, SerialPortHandle port, QString portName,
                                     SerialReadMode mode, std::chrono::milliseconds readTimeout)
    : api_(std::move(api)), port_(port), portName_(std::move(portName)), mode_(mode)
{
    const auto ms = readTimeout.count();
    // The blocking reader's wait is kept short so a stop is seen within a second; an
    // event wait of 0 would mean "forever" to the library and could never be stopped.
    timeoutMs_ = mode == SerialReadMode::blocking ? unsigned(std::clamp<qint64>(ms, 1, 1000))
                                                  : unsigned(std::max<qint64>(ms, 1));
}

SerialInputReader::~SerialInputReader()
{
    // Normally the run has ended before the reader goes. If not, the worker still uses
    // the port, which its owner releases next: wait for it (at most one read time-out).
    if (stopFlag_)
        stopFlag_->store(true);
    if (thread_) {
        thread_->disconnect(this);
        thread_->wait();
        delete thread_;
    }
}

void SerialInputReader::start()
{
    if (closed_ || generation_ != 0)
        return;
    const quint64 generation = ++lastGeneration_;
    generation_ = generation;
    auto stop = std::make_shared<std::atomic_bool>(false);
    stopFlag_ = stop;
    QPointer<SerialInputReader> self(this);
    Post post = [self, generation](const QVariant &message) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, message] {
                if (self)
                    self->handleMessage(generation, message);
            },
            Qt::QueuedConnection);
    };
    auto api = api_;
    auto port = port_;
    auto timeout = timeoutMs_;
    auto mode = mode_;
    QThread *thread = QThread::create([api, port, timeout, mode, stop, post] {
        if (mode == SerialReadMode::blocking)
            blockingReadLoop(*api, port, timeout, *stop, post);
        else
            eventReadLoop(*api, port, timeout, *stop, post);
    });
    thread->setObjectName(QStringLiteral("BlockingSerialPortReader(") + portName_ + u')');
    // Queued after every message the run posted, so the run's data comes first.
    connect(thread, &QThread::finished, this, [this, generation] { handleRunEnd(generation); }, Qt::QueuedConnection);
    thread_ = thread;
    thread->start();
}

void SerialInputReader::handleMessage(quint64 generation, const QVariant &message)
{
    if (generation != generation_ || closed_)
        return;
    if (message.typeId() == QMetaType::QByteArray) {
        Q_EMIT received(message.toByteArray());
        return;
    }
    const QVariantList record = message.toList();
    if (record.size() == 5 && record.at(0).toString() == errorRecordMarker) {
        const bool library = record.at(1).toBool();
        const int code = record.at(2).isValid() ? record.at(2).toInt() : -1;
        if (library)
            Q_EMIT failed(std::make_exception_ptr(SerialPortError(record.at(3).toString(), code)));
        else
            Q_EMIT failed(std::make_exception_ptr(OrvexException(record.at(3).toString())));
    } else if (record.size() == 2) {
        Q_EMIT failed(std::make_exception_ptr(OrvexException(record.at(0).toString())));
    }
}

void SerialInputReader::handleRunEnd(quint64 generation)
{
    if (thread_) {
        thread_->deleteLater();
        thread_ = nullptr;
    }
    if (generation == generation_) {
        generation_ = 0;
        stopFlag_.reset();
        closed_ = true;
        Q_EMIT ended();
    }
    Q_EMIT runFinished();
}

QCoro::Task<> SerialInputReader::stop()
{
    QPointer<SerialInputReader> self(this);
    generation_ = 0;
    if (stopFlag_)
        stopFlag_->store(true);
    stopFlag_.reset();
    while (self && self->thread_)
        co_await nextSignal(self.data(), &SerialInputReader::runFinished);
}

QCoro::Task<> SerialInputReader::close()
{
    if (!closing_) {
        closing_ = std::make_shared<SharedOutcome<NoValue>>();
        closed_ = true;
        runClose(QPointer<SerialInputReader>(this), closing_);
    }
    auto waiting = SharedOutcome<NoValue>::wait(closing_);
    co_await waiting;
}

QCoro::Task<> SerialInputReader::runClose(QPointer<SerialInputReader> reader,
                                          std::shared_ptr<SharedOutcome<NoValue>> outcome)
{
    co_await reader->stop();
    if (reader)
        Q_EMIT reader->ended();
    outcome->succeed(NoValue{});
}
