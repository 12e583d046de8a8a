#pragma once

#include "embedded/flash/esp_flash_engine.h"
#include "embedded/flash/flash_engine.h"

#include <memory>

// The engine registered for the four ESP families: it runs the serial engine for the job
// and hands its events on through a stream of its own, so the consumer's pause, resume
// and cancel reach the serial engine's run. The serial engine itself picks the reset
// pattern of the chip's own USB port (vendor id 0x303A).
class EspNativeUsbFlashEngine : public EmbeddedFlashEngine {
public:
    explicit EspNativeUsbFlashEngine(std::shared_ptr<EspSerialFlashEngine> serialEngine);

    std::unique_ptr<FlashProgressStream> flash(EmbeddedFlashJob job) override;

    const std::shared_ptr<EspSerialFlashEngine> &serialEngine() const { return serialEngine_; }

private:
    std::shared_ptr<EspSerialFlashEngine> serialEngine_;
};
