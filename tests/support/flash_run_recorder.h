#pragma once

#include "support/coro_test_support.h"

#include "support/fake_serial_device_service.h"

#include "embedded/flash/firmware_flash_progress.h"
#include "embedded/flash/flash_progress_stream.h"

#include <QList>
#include <QThread>

#include <memory>

// Everything a consumer saw of one flash stream.
struct FlashRunRecord {
    QList<FirmwareFlashProgress> events;
    bool finished = false;
    bool deliveredOffThread = false; // an event arrived on another thread than the listener's

    int terminalCount() const
    {
        int count = 0;
        for (const FirmwareFlashProgress &event : events) {
            if (event.stage == FirmwareFlashStage::completed || event.stage == FirmwareFlashStage::failed)
                ++count;
        }
        return count;
    }
    const FirmwareFlashProgress &last() const { return events.last(); }
};

// Records the stream's events from now on (call before listen()).
inline std::shared_ptr<FlashRunRecord> recordFlashRun(FlashProgressStream &stream)
{
    auto record = std::make_shared<FlashRunRecord>();
    QThread *listener = QThread::currentThread();
    QObject::connect(&stream, &FlashProgressStream::progress, &stream,
                     [record, listener](const FirmwareFlashProgress &event) {
                         if (QThread::currentThread() != listener)
                             record->deliveredOffThread = true;
                         record->events.append(event);
                     });
    QObject::connect(&stream, &FlashProgressStream::finished, &stream, [record] { record->finished = true; });
    return record;
}

// Listens and runs the event loop until the stream has finished.
inline FlashRunRecord runFlashToEnd(FlashProgressStream &stream, int limitMs = 120000)
{
    auto record = recordFlashRun(stream);
    stream.listen();
    spinUntil([&] { return record->finished; }, limitMs);
    return *record;
}

// Every port the fake service opened was closed again, judged from its log (a connection
// dropped without close leaves no record). The log is written by the run's worker: read
// it once the run has ended or its cancel has completed.
inline bool fakePortsClosed(const FakeSerialDeviceService &service)
{
    int open = 0;
    for (const FakeSerialEvent &event : service.events()) {
        if (event.kind == FakeSerialEvent::Kind::opened)
            ++open;
        else if (event.kind == FakeSerialEvent::Kind::close)
            --open;
    }
    return open == 0;
}

// Asks the stream to cancel and waits for it to settle; a task so tests can start it from a listener.
inline QCoro::Task<> cancelFlash(FlashProgressStream *stream)
{
    auto cancelling = stream->cancel();
    co_await cancelling;
}
