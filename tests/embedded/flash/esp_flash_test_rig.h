/*
 * Supplies the setup that ESP flash tests share: an engine wired to a simulated chip, and a helper
 * that cancels a run at a chosen event. The rig gives the fake serial service and the engine the
 * same virtual clock, so port events and engine waits are on one time line. A test builds a job,
 * starts it on the engine and then inspects the simulator, the port or the recorded events. The
 * cancel helper connects its slots before it starts the stream, and shares its state with the
 * caller.
 */
#pragma once

#include "esp_rom_simulator.h"
#include "support/fake_serial_device_service.h"
#include "support/flash_run_recorder.h"
#include "support/task_outcome.h"
#include "support/virtual_flash_clock.h"

#include "embedded/flash/esp_flash_engine.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

// An ESP serial engine on a virtual clock, talking to the ROM simulator through the fake
// serial service.
class EspFlashRig {
public:
    explicit EspFlashRig(EspRomSimulator::Options options = {})
    {
        rom = std::make_shared<EspRomSimulator>(options);
        service->setPeer(rom);
        // The callback holds its own shared pointer to the clock instead of capturing the rig, so
        // it stays valid for as long as the service keeps it.
        service->setClock([clock = clock] { return clock->now(); });
        EspSerialFlashSettings settings;
        settings.serialService = service;
        settings.clock = clock;
        engine = std::make_shared<EspSerialFlashEngine>(settings);
    }

    static EmbeddedFlashJob job(EmbeddedChipFamily chip, QList<EmbeddedFlashJobSegment> segments)
    {
        EmbeddedFlashJob job;
        job.portName = QStringLiteral("/dev/ttyUSB0");
        job.chip = chip;
        job.baudRate = 115200;
        job.label = QStringLiteral("测试固件");
        job.segments = std::move(segments);
        return job;
    }

    // The same size and seed give the same bytes, so a failing image can be rebuilt from its seed.
    static QByteArray randomBytes(qsizetype size, quint32 seed)
    {
        QRandomGenerator random(seed);
        QByteArray bytes(size, '\0');
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        return bytes;
    }

    FlashRunRecord flash(EmbeddedFlashJob job, EmbeddedFlashEngine *through = nullptr)
    {
        // Without another engine passed in, the rig's own one runs the job. The stream stays alive
        // in this scope until the run has ended.
        auto stream = (through ? through : engine.get())->flash(std::move(job));
        return runFlashToEnd(*stream);
    }

    // Read once the run has ended or its cancel has completed.
    bool portClosed() const { return fakePortsClosed(*service); }

    // The DTR/RTS states set on the port, with their virtual times.
    QList<std::tuple<qint64, bool, bool>> lineChanges() const
    {
        QList<std::tuple<qint64, bool, bool>> changes;
        for (const FakeSerialEvent &event : service->events()) {
            if (event.kind == FakeSerialEvent::Kind::lines)
                changes.append({qint64(event.at.count()), event.dtr, event.rts});
        }
        return changes;
    }

    std::shared_ptr<VirtualFlashClock> clock = VirtualFlashClock::create();
    std::shared_ptr<FakeSerialDeviceService> service = std::make_shared<FakeSerialDeviceService>();
    std::shared_ptr<EspRomSimulator> rom;
    std::shared_ptr<EspSerialFlashEngine> engine;
};

// Cancels a stream when its n-th event (1-based) arrives, or right after listen for 0.
struct CancelAtEvent {
    std::shared_ptr<FlashRunRecord> record;
    std::shared_ptr<TaskOutcome> cancelled;
    // Stays -1 until a cancel starts, which tells no cancel apart from a cancel before the first
    // event, stored as 0.
    int eventsAtCancel = -1;
};

// Only the pointer is kept, so the stream must outlive the task.
inline QCoro::Task<> cancelStream(FlashProgressStream *stream)
{
    auto cancelling = stream->cancel();
    co_await cancelling;
}

inline std::shared_ptr<CancelAtEvent> listenAndCancelAt(FlashProgressStream &stream, int n)
{
    auto state = std::make_shared<CancelAtEvent>();
    state->record = recordFlashRun(stream);
    QObject::connect(&stream, &FlashProgressStream::progress, &stream, [state, &stream, n] {
        if (!state->cancelled && state->record->events.size() >= n) {
            // The count is taken before the cancel starts, so an event recorded during or after
            // the cancel shows up as a difference from it.
            state->eventsAtCancel = int(state->record->events.size());
            state->cancelled = startTask(cancelStream(&stream));
        }
    });
    // Listening starts only after the recorder and the slot above are in place, so neither can
    // miss an early event.
    stream.listen();
    if (n == 0) {
        state->eventsAtCancel = 0;
        state->cancelled = startTask(cancelStream(&stream));
    }
    return state;
}
