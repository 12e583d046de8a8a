#pragma once

// Board flashing: the job, the engine contract and the registry.
//
// Writing an engine. An engine turns a job into a FlashProgressStream and keeps no state
// between flashes. Build the stream with makeFlashRun (flash_run.h) and put the protocol
// in a coroutine function that takes its values by value and a FlashRunContext&:
//
//   std::unique_ptr<FlashProgressStream> MyFlashEngine::flash(EmbeddedFlashJob job)
//   {
//       FlashRunSettings settings{clock_, QStringLiteral("设备无响应：…")};
//       auto service = service_;                       // shared_ptr<SerialDeviceService>
//       return makeFlashRun(std::move(job), settings,
//                           [service](FlashRunContext &run) { return runFlash(service, run); });
//   }
//
//   QCoro::Task<QString> runFlash(std::shared_ptr<SerialDeviceService> service, FlashRunContext &run)
//   {
//       auto opening = run.openSerial(*service, options);    // the run closes it
//       auto connection = co_await opening;
//       auto reporting = run.report(FirmwareFlashStage::connecting, QStringLiteral("…"));
//       co_await reporting;
//       …                                                     // protocol steps
//       auto pausing = run.clock().sleep(100ms);              // every wait on the run's clock
//       co_await pausing;
//       co_return run.job().label + QStringLiteral(" 烧录完成"); // the completed event's message
//   }
//
// (Tasks go into named locals before co_await: see the toolchain notes in
// docs/ARCHITECTURE.md.)
//
// The run does the rest of the contract: nothing starts before listen(); the body runs
// on a worker thread of its own and its events reach the consumer as queued signals; each
// event carries the job's total; writing events never lose bytes done; a throw becomes
// the one failed event (EmbeddedFlashException subclasses and SerialConnectionException
// show their message, FlashTimeoutError the settings' timeoutMessage, anything else
// "烧录失败：" and its text form; FlashRunSettings::describeFailure can map more);
// every port opened through run.openSerial (or handed to run.adoptConnection) is closed
// before the final event; a cancel is noticed at the next report() (it throws
// FlashRunCancelled: let it pass) and completes once the ports are closed. Waiting for
// device bytes: keep a queue fed by the connection's input and wait on a FlashWakeup
// (flash_clock.h) with the step's time-out; on expiry throw FlashTimeoutError. Tests run
// engines on a virtual clock (tests/support/virtual_flash_clock.h) and never sleep.

#include "device_tools/serial/serial_port_info.h"
#include "embedded/flash/embedded_chip_family.h"
#include "embedded/flash/firmware_flash_progress.h"
#include "embedded/flash/flash_progress_stream.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <optional>

// One image of a flash job: where it goes (each engine says how it reads the offset) and
// its bytes.
struct EmbeddedFlashJobSegment {
    qint64 offset = 0;
    QByteArray bytes;
};

// One flash, built by the flash controller and read by exactly one engine.
struct EmbeddedFlashJob {
    QString portName;
    // USB vendor id of the port when the listing knows it (0x303A: the chip's own USB port).
    std::optional<int> vendorId;
    EmbeddedChipFamily chip = EmbeddedChipFamily::esp32;
    // Speed wanted for the data phase; engines that cannot change speed ignore it.
    int baudRate = 115200;
    bool eraseAll = false;
    // Display name of the firmware, used in progress messages.
    QString label;
    QList<EmbeddedFlashJobSegment> segments;

    // Sum of the segments' lengths: the total of every progress event of the flash.
    qint64 totalBytes() const;
};

// Writes jobs of one or more chip families. flash() starts nothing; the returned stream
// starts on listen() and ends with exactly one completed or failed event.
class EmbeddedFlashEngine {
public:
    virtual ~EmbeddedFlashEngine();
    virtual std::unique_ptr<FlashProgressStream> flash(EmbeddedFlashJob job) = 0;
};

// Picks the engine of a chip family; none for an unsupported family. Never fails.
class EmbeddedFlashEngineRegistry {
public:
    virtual ~EmbeddedFlashEngineRegistry();
    virtual std::shared_ptr<EmbeddedFlashEngine> engineFor(EmbeddedChipFamily chip) const = 0;
};

// A registry over a fixed map; several families may share one engine.
class MapEmbeddedFlashEngineRegistry : public EmbeddedFlashEngineRegistry {
public:
    explicit MapEmbeddedFlashEngineRegistry(std::map<EmbeddedChipFamily, std::shared_ptr<EmbeddedFlashEngine>> engines);

    std::shared_ptr<EmbeddedFlashEngine> engineFor(EmbeddedChipFamily chip) const override;
    const std::map<EmbeddedChipFamily, std::shared_ptr<EmbeddedFlashEngine>> &engines() const { return engines_; }

private:
    std::map<EmbeddedChipFamily, std::shared_ptr<EmbeddedFlashEngine>> engines_;
};

// True for a port that is likely a board: a known USB serial or board vendor, or else a
// name that USB serial drivers give their ports.
bool isLikelyEmbeddedUsbPort(const SerialPortInfo &port);
