/*
 * Assembles what a workbench needs to flash boards. EmbeddedFlashSetup merely carries a serial
 * service, a clock and a registry, while buildEmbeddedFlashEngines() creates the engines with
 * their timeouts and retry counts and registers them by chip family. The same service and clock go
 * into the engines that need them, so a substitute passed in here reaches them all.
 */
#include "embedded/experience/workbench/embedded_flash_setup.h"

#include "device_tools/serial/lib_serial_device_service.h"
#include "embedded/flash/avr_flash_engine.h"
#include "embedded/flash/esp_flash_engine.h"
#include "embedded/flash/esp_native_usb_flash_engine.h"
#include "embedded/flash/k210_flash_engine.h"
#include "embedded/flash/microbit_flash_engine.h"
#include "embedded/flash/stm32_flash_engine.h"

using namespace std::chrono_literals;

// Null for the clock or the registry is stored as it is, and the accessors return it unchanged;
// nothing is filled in here.
EmbeddedFlashSetup::EmbeddedFlashSetup(std::shared_ptr<SerialDeviceService> serialService,
                                       std::shared_ptr<FlashClock> clock,
                                       std::shared_ptr<EmbeddedFlashEngineRegistry> engines, QObject *parent)
    : QObject(parent),
      serialService_(std::move(serialService)),
      clock_(std::move(clock)),
      engines_(std::move(engines))
{
}

EmbeddedFlashSetup::~EmbeddedFlashSetup() = default;

// Each call makes a new shared pointer to the same instance. Its count reaching zero destroys
// nothing, so callers may drop it at any time.
std::shared_ptr<SerialDeviceService> productionSerialDeviceService()
{
    // The service is a process-wide object; the no-op deleter leaves it alone.
    return std::shared_ptr<SerialDeviceService>(&LibSerialDeviceService::instance(), [](SerialDeviceService *) {});
}

std::shared_ptr<MapEmbeddedFlashEngineRegistry> buildEmbeddedFlashEngines(std::shared_ptr<SerialDeviceService> serialService,
                                                                          std::shared_ptr<FlashClock> clock)
{
    EspSerialFlashSettings esp;
    // Copied rather than moved, because the STM32, AVR and K210 engines below take the same
    // service.
    esp.serialService = serialService;
    esp.syncAttempts = 7;
    esp.commandTimeout = 3s;
    esp.syncTimeout = 500ms;
    // 0x400000 bytes are 4 MiB.
    esp.minimumFlashSize = 0x400000;
    esp.clock = clock;
    // The native-USB engine wraps the serial one, so callers reach the serial engine through it.
    const auto espEngine = std::make_shared<EspNativeUsbFlashEngine>(std::make_shared<EspSerialFlashEngine>(esp));

    Stm32FlashEngineSettings stm32;
    stm32.replyTimeout = 5s;
    stm32.syncTimeout = 3s;
    stm32.syncAttempts = 6;
    stm32.clock = clock;
    stm32.segmentResolver = resolveSegmentsInBackground; // Intel HEX decoded on a worker

    // Like the STM32 settings, these hold no serial service; both engines get it as a constructor
    // argument instead.
    AvrFlashEngineSettings avr;
    avr.limits.commandTimeout = 2s;
    avr.syncTimeout = 200ms;
    avr.syncPause = 50ms;
    avr.syncAttempts = 5;
    avr.clock = clock;

    K210FlashSettings k210;
    k210.serialService = serialService;
    k210.replyTimeout = 5s;
    k210.syncAttempts = 8;
    k210.clock = clock;

    // No serial service is passed for this engine, just the remount timeout and the clock.
    MicrobitFlashSettings microbit;
    microbit.remountTimeout = 30s;
    microbit.clock = clock;

    // The four ESP families share one engine object, so any state it keeps is common to them. A
    // new chip family needs its own entry here.
    return std::make_shared<MapEmbeddedFlashEngineRegistry>(std::map<EmbeddedChipFamily, std::shared_ptr<EmbeddedFlashEngine>>{
        {EmbeddedChipFamily::esp32, espEngine},
        {EmbeddedChipFamily::esp32s2, espEngine},
        {EmbeddedChipFamily::esp32s3, espEngine},
        {EmbeddedChipFamily::esp32c3, espEngine},
        {EmbeddedChipFamily::stm32, std::make_shared<Stm32FlashEngine>(serialService, stm32)},
        {EmbeddedChipFamily::avr, std::make_shared<AvrFlashEngine>(serialService, avr)},
        {EmbeddedChipFamily::k210, std::make_shared<K210FlashEngine>(k210)},
        {EmbeddedChipFamily::microbit, std::make_shared<MicrobitFlashEngine>(microbit)},
    });
}
