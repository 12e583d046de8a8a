// Catalog choices flashed end to end through the flash controller and a real engine
// into a simulated board behind the fake serial service: the tests' catalog into the ESP
// ROM-loader simulator (byte for byte), and the built-in AVR blink into simavr, where
// the sketch must then run.
#include "embedded/catalog/directory_embedded_catalog_source.h"
#include "embedded/controller/embedded_flash_controller.h"
#include "embedded/flash/avr_flash_engine.h"
#include "embedded/flash/esp_flash_engine.h"
#include "embedded/flash/esp_native_usb_flash_engine.h"
#include "embedded/flash/stm32_flash_engine.h"

#include "fixtures/avr_simavr/simavr_arduino_peer.h"
#include "fixtures/embedded_catalog/test_embedded_catalog_source.h"
#include "fixtures/esp_rom_loader/esp_rom_simulator.h"
#include "fixtures/stm32_bootloader/stm32_simulator_peer.h"
#include "support/await_task.h"
#include "support/usb_serial_port.h"
#include "support/virtual_flash_clock.h"

#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Linear search by id that gives null when nothing matches, so callers assert the result before
// they dereference it. The product handle comes back by value because two callers pass a catalog
// they keep no pointer to.
EmbeddedProductPtr productOf(const EmbeddedCatalog &catalog, const QString &id)
{
    for (const EmbeddedProductPtr &product : catalog.allProducts()) {
        if (product->id == id)
            return product;
    }
    return nullptr;
}

// Reads an asset out of the Qt resources under the ":/" prefix. A key that cannot be opened gives
// an empty array rather than an error, so the caller has to check for empty before it compares
// anything.
QByteArray builtInAsset(const QString &key)
{
    QFile file(QStringLiteral(":/OrvexDeck/") + key);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Walks the wizard from the port step (the port already chosen) and flashes the choice.
void flashChoice(EmbeddedFlashController &controller)
{
    // Two advances lead from the port step to the flash step. The assertion after them stops the
    // walk if the controller stayed on an earlier step.
    controller.nextStep();
    controller.nextStep();
    ASSERT_EQ(controller.step(), EmbeddedFlashStep::flash);
    awaitTask(controller.startFlash(), 120000);
    // The outcome is read from the controller's stage, and a failure prints its message and log. A
    // fatal assertion returns only from this helper, so the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(controller.stage(), FirmwareFlashStage::completed)
        << controller.errorMessage().value_or(QString()).toStdString() << "\n"
        << controller.logs().join('\n').toStdString();
}

} // namespace

TEST(EmbeddedFlashEndToEnd, CatalogChoiceIsWrittenByteExactIntoTheEspSimulator)
{
    // The same clock object goes to the serial fake and to the engine settings, so both sides
    // measure time on one scale.
    const std::shared_ptr<VirtualFlashClock> clock = VirtualFlashClock::create();
    auto simulator = std::make_shared<EspRomSimulator>(EspRomSimulator::Options{});
    auto serial = std::make_shared<FakeSerialDeviceService>();
    serial->setPeer(simulator);
    serial->setClock([clock] { return clock->now(); });
    // The plain ttyS0 entry comes first on purpose: a selection that simply took the first port
    // would fail the check on ttyUSB0 below.
    serial->setPorts({SerialPortInfo{QStringLiteral("/dev/ttyS0")}, usbPort("/dev/ttyUSB0", 0x10C4)});

    EspSerialFlashSettings settings;
    settings.serialService = serial;
    settings.clock = clock;
    auto espEngine = std::make_shared<EspNativeUsbFlashEngine>(std::make_shared<EspSerialFlashEngine>(settings));
    // One engine object serves all four ESP families, so whichever of them the chosen target
    // names, the flash runs through the same wrapped serial engine.
    auto registry = std::make_shared<MapEmbeddedFlashEngineRegistry>(
        std::map<EmbeddedChipFamily, std::shared_ptr<EmbeddedFlashEngine>>{
            {EmbeddedChipFamily::esp32, espEngine}, {EmbeddedChipFamily::esp32s2, espEngine},
            {EmbeddedChipFamily::esp32s3, espEngine}, {EmbeddedChipFamily::esp32c3, espEngine}});

    auto source = testEmbeddedCatalogSource();
    const EmbeddedCatalogPtr catalog = awaitTask(source->loadCatalog());
    const EmbeddedProductPtr devkit = productOf(*catalog, QStringLiteral("orvex-esp32-devkit"));
    ASSERT_NE(devkit, nullptr);

    EmbeddedFlashController controller(source, serial, registry, devkit);
    // The port list has to be refreshed before selectedPort() is read, because the next line
    // dereferences the optional and the wizard walk starts from a chosen port.
    awaitTask(controller.refreshPorts());
    ASSERT_EQ(controller.selectedPort()->name, QStringLiteral("/dev/ttyUSB0")) << "the USB bridge is picked";
    ASSERT_NO_FATAL_FAILURE(flashChoice(controller));
    EXPECT_DOUBLE_EQ(controller.progress(), 1.0);
    // The test never selects a target or firmware itself, so this relies on the controller
    // starting on the first of each. If that default changed, these would no longer be the
    // segments that were flashed.
    const EmbeddedFirmwarePtr firmware = devkit->targets[0]->firmwares[0];
    ASSERT_EQ(firmware->segments.size(), 3);
    for (const EmbeddedFirmwareSegment &segment : firmware->segments) {
        SCOPED_TRACE(segment.path.toStdString());
        const QByteArray expected = testEmbeddedFirmwareFile(segment.path);
        // An empty fixture would turn the next check into a comparison of zero bytes, which proves
        // nothing.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(simulator->flash(segment.offset, expected.size()), expected);
    }
    EXPECT_GE(simulator->bootsIntoFirmware(), 1) << "the board restarts into its new firmware";
}

TEST(EmbeddedFlashEndToEnd, BuiltInAvrBlinkRunsOnTheBoardAfterTheFlash)
{
    SimavrArduino::Settings settings;
    settings.bootloaderHex = QString::fromLatin1(OPTIBOOT_ATMEGA328_HEX);
    auto board = std::make_shared<SimavrArduino>(settings);
    QString error;
    ASSERT_TRUE(board->start(&error)) << error.toStdString();
    auto serial = std::make_shared<FakeSerialDeviceService>();
    // The peer and the test share the board: the peer carries the serial traffic to it, while the
    // test keeps its own pointer to power-cycle it and count LED changes later.
    serial->setPeer(std::make_shared<SimavrArduinoPeer>(board));
    serial->setPorts({usbPort("/dev/ttyACM0", 0x2341)});
    // Real time: the bootloader in simavr runs at the chip's own speed.
    auto registry = std::make_shared<MapEmbeddedFlashEngineRegistry>(std::map<EmbeddedChipFamily, std::shared_ptr<EmbeddedFlashEngine>>{
        {EmbeddedChipFamily::avr, std::make_shared<AvrFlashEngine>(serial)}});

    auto source = std::make_shared<DirectoryEmbeddedCatalogSource>();
    const EmbeddedProductPtr product = productOf(*awaitTask(source->loadCatalog()), QStringLiteral("orvex-uno"));
    ASSERT_NE(product, nullptr);
    EmbeddedFlashController controller(source, serial, registry, product);
    // The firmware is already chosen when the controller is constructed, before any port is known.
    // The LED check at the end depends on that choice being the blink sketch.
    ASSERT_NE(controller.selectedFirmware(), nullptr);
    EXPECT_EQ(controller.selectedFirmware()->id, QStringLiteral("uno-blink"));
    awaitTask(controller.refreshPorts());
    ASSERT_TRUE(controller.selectedPort().has_value());
    ASSERT_NO_FATAL_FAILURE(flashChoice(controller));

    // The board powered up afresh runs the sketch: its LED pin goes on and off.
    board->powerCycle();
    // The deadline uses the steady clock because the board runs in real time. The loop handles no
    // Qt events, so it relies on the board advancing while this thread sleeps.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (board->ledChanges() < 4 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The loop also ends at the deadline, so the count is checked again here. Four changes mean
    // two full blinks: on, off, on, off.
    EXPECT_GE(board->ledChanges(), 4);
}

TEST(EmbeddedFlashEndToEnd, BuiltInStm32BlinkLandsAtTheStartOfFlashAndIsStarted)
{
    const std::shared_ptr<VirtualFlashClock> clock = VirtualFlashClock::create();
    auto serial = std::make_shared<FakeSerialDeviceService>();
    auto peer = std::make_shared<Stm32SimulatorPeer>();
    serial->setPeer(peer);
    serial->setClock([clock] { return clock->now(); });
    serial->setPorts({usbPort("/dev/ttyUSB0", 0x1A86)});
    Stm32FlashEngineSettings settings;
    // The engine has to follow the virtual clock that was given to the serial service above.
    settings.clock = clock;
    auto registry = std::make_shared<MapEmbeddedFlashEngineRegistry>(std::map<EmbeddedChipFamily, std::shared_ptr<EmbeddedFlashEngine>>{
        {EmbeddedChipFamily::stm32, std::make_shared<Stm32FlashEngine>(serial, settings)}});

    auto source = std::make_shared<DirectoryEmbeddedCatalogSource>();
    const EmbeddedProductPtr product = productOf(*awaitTask(source->loadCatalog()), QStringLiteral("orvex-stm32-f103"));
    ASSERT_NE(product, nullptr);
    EmbeddedFlashController controller(source, serial, registry, product);
    awaitTask(controller.refreshPorts());
    ASSERT_TRUE(controller.selectedPort().has_value());
    ASSERT_NO_FATAL_FAILURE(flashChoice(controller));

    // The expected bytes come straight from the resources and not through the catalog source, so
    // the comparison does not depend on the path the firmware took to the engine.
    const QByteArray image = builtInAsset(QStringLiteral("assets/embedded/firmwares/stm32/blink.bin"));
    ASSERT_FALSE(image.isEmpty());
    const Stm32BootloaderSimulator &chip = peer->simulator();
    // 0x08000000 is 134217728 in decimal, the form a segment offset takes in catalog JSON. Only
    // the image's own length is read back, so flash beyond it is not checked.
    EXPECT_EQ(chip.flashAt(0x08000000, int(image.size())), image);
    // Matching bytes cannot show that the firmware was started, so the jump and its address are
    // checked separately.
    EXPECT_TRUE(chip.jumped());
    EXPECT_EQ(chip.jumpAddress(), 0x08000000u);
}
