#pragma once

#include "device_tools/serial/serial_device_service.h"
#include "embedded/flash/flash_clock.h"
#include "embedded/flash/flash_engine.h"

#include <QList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

// Turns a job's segments into the segments to write (Intel HEX text decoded).
using Stm32SegmentResolver =
    std::function<QCoro::Task<QList<EmbeddedFlashJobSegment>>(QList<EmbeddedFlashJobSegment> segments)>;

struct Stm32FlashEngineSettings {
    std::chrono::milliseconds replyTimeout{5000};
    std::chrono::milliseconds syncTimeout{3000};
    int syncAttempts = 6;
    // How long Go waits for the ACK of its address before taking the jump as done.
    std::chrono::milliseconds goTimeout{2000};
    // Real time when empty.
    std::shared_ptr<FlashClock> clock;
    // resolveSegmentsInBackground when empty.
    Stm32SegmentResolver segmentResolver;
};

// Each Intel HEX segment becomes one segment per decoded region at the region's own
// address; other segments pass unchanged. Decoding errors propagate (IntelHexException).
QList<EmbeddedFlashJobSegment> resolveStm32Segments(QList<EmbeddedFlashJobSegment> segments);
// resolveStm32Segments on a short-lived worker thread.
QCoro::Task<QList<EmbeddedFlashJobSegment>> resolveSegmentsInBackground(QList<EmbeddedFlashJobSegment> segments);

// Writes STM32 boards through the ROM system bootloader on the USART (AN3155), 8E1 at
// 115200 baud. The user puts the board into the bootloader (BOOT0 to 1, power on); the
// engine never drives DTR or RTS. The flash is always mass-erased, written in blocks of
// at most 256 bytes and started with Go at 0x08000000.
class Stm32FlashEngine : public EmbeddedFlashEngine {
public:
    explicit Stm32FlashEngine(std::shared_ptr<SerialDeviceService> service, Stm32FlashEngineSettings settings = {});

    std::unique_ptr<FlashProgressStream> flash(EmbeddedFlashJob job) override;

private:
    std::shared_ptr<SerialDeviceService> service_;
    Stm32FlashEngineSettings settings_;
};
