#pragma once

#include "device_tools/serial/serial_device_service.h"
#include "embedded/flash/firmware_flash_progress.h"
#include "embedded/flash/flash_clock.h"
#include "embedded/flash/flash_engine.h"
#include "embedded/flash/flash_progress_stream.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

struct FlashRunShared;

// Thrown out of FlashRunContext::report() once the consumer has cancelled; the run
// catches it, releases the port and ends without a final event. Engines let it pass.
class FlashRunCancelled : public std::exception {
public:
    const char *what() const noexcept override { return "flash run cancelled"; }
};

// What an engine's protocol body sees of its run (on the run's worker thread).
class FlashRunContext {
public:
    explicit FlashRunContext(std::shared_ptr<FlashRunShared> shared);

    const EmbeddedFlashJob &job() const;
    FlashClock &clock() const;
    // The job's totalBytes, carried by every event.
    qint64 total() const;

    // Sends one progress event (total filled in). Bytes done of writing events never go
    // below an earlier writing event's. Waits while the consumer has paused; throws
    // FlashRunCancelled once the consumer has cancelled.
    QCoro::Task<> report(FirmwareFlashStage stage, QString message, qint64 done = 0);

    // Opens a port and hands it to the run, which closes it on every way out before the
    // run ends.
    QCoro::Task<std::shared_ptr<SerialConnection>> openSerial(SerialDeviceService &service,
                                                              SerialConnectionOptions options);
    void adoptConnection(std::shared_ptr<SerialConnection> connection);

    bool isCancelRequested() const;

private:
    std::shared_ptr<FlashRunShared> shared_;
};

// How a run turns its body's outcome into the final event.
struct FlashRunSettings {
    // Real time when empty.
    std::shared_ptr<FlashClock> clock;
    // The engine's own sentence for a device that does not answer (FlashTimeoutError).
    QString timeoutMessage;
    // Consulted first for a failure's message; none falls back to describeFlashFailure.
    std::function<std::optional<QString>(std::exception_ptr)> describeFailure;
};

// The protocol of one flash. It returns the message of the completed event, or throws
// (the failure becomes the failed event). Write it as a plain lambda that calls a
// coroutine function taking its values by value: a coroutine lambda's captures would
// not outlive the call.
using FlashRunBody = std::function<QCoro::Task<QString>(FlashRunContext &run)>;

// The stream of one flash run. On the first listener the body starts on a worker thread
// of its own (protocol timing never waits for the UI); its events arrive on the calling
// thread as queued signals. The run ends with exactly one completed or failed event, sent
// only after every adopted connection has been closed, then `finished`; a cancelled run
// sends nothing more and its cancel() completes once the connections are closed.
std::unique_ptr<FlashProgressStream> makeFlashRun(EmbeddedFlashJob job, FlashRunSettings settings, FlashRunBody body);
