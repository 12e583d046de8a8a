#pragma once

#include "device_tools/serial/serial_device_service.h"
#include "embedded/flash/flash_clock.h"
#include "embedded/flash/flash_engine.h"
#include "embedded/flash/flash_failure.h"

#include <chrono>
#include <memory>

// A failure of the ESP ROM-loader conversation; the message is shown as the reason.
class EspFlashException : public EmbeddedFlashException {
public:
    using EmbeddedFlashException::EmbeddedFlashException;
    QString className() const override;
};

struct EspSerialFlashSettings {
    // The application's serial service when empty.
    std::shared_ptr<SerialDeviceService> serialService;
    int syncAttempts = 7;
    std::chrono::milliseconds commandTimeout{3000};
    std::chrono::milliseconds syncTimeout{500};
    qint64 minimumFlashSize = 4 * 1024 * 1024;
    // Real time when empty.
    std::shared_ptr<FlashClock> clock;
};

// Flashes the ESP32 family through the chip's ROM serial loader: reset into the loader
// with DTR/RTS, SYNC, chip detection, optional baud switch, SPI set-up, erase, 1024-byte
// blocks, end and reset into the new firmware.
class EspSerialFlashEngine : public EmbeddedFlashEngine {
public:
    explicit EspSerialFlashEngine(EspSerialFlashSettings settings = {});

    std::unique_ptr<FlashProgressStream> flash(EmbeddedFlashJob job) override;

    const EspSerialFlashSettings &settings() const { return settings_; }

    // The answer-less device's sentence.
    static QString timeoutMessage();
    // The smallest power of two not below n (1 for n ≤ 1).
    static qint64 nextPowerOfTwo(qint64 n);
    // 30 s per MiB, at least 3 s.
    static std::chrono::milliseconds eraseTimeout(qint64 size);

private:
    EspSerialFlashSettings settings_;
};
