// A catalog choice flashed end to end: the built-in catalog, the flash controller, the
// ESP engines and the ESP ROM-loader simulator behind the fake serial service; the
// simulator's flash must hold the catalog's images byte for byte.
#include "embedded/catalog/directory_embedded_catalog_source.h"
#include "embedded/controller/embedded_flash_controller.h"
#include "embedded/flash/esp_flash_engine.h"
#include "embedded/flash/esp_native_usb_flash_engine.h"

#include "fixtures/esp_rom_loader/esp_rom_simulator.h"
#include "support/await_task.h"
#include "support/virtual_flash_clock.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray asset(const QString &key)
{
    QFile file(QStringLiteral(":/OrvexDeck/") + key);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(EmbeddedFlashEndToEnd, CatalogChoiceIsWrittenByteExactIntoTheEspSimulator)
{
    const std::shared_ptr<VirtualFlashClock> clock = VirtualFlashClock::create();
    auto simulator = std::make_shared<EspRomSimulator>(EspRomSimulator::Options{});
    auto serial = std::make_shared<FakeSerialDeviceService>();
    serial->setPeer(simulator);
    serial->setClock([clock] { return clock->now(); });
    SerialPortInfo bridge;
    bridge.name = QStringLiteral("/dev/ttyUSB0");
    bridge.vendorId = 0x10C4;
    serial->setPorts({SerialPortInfo{QStringLiteral("/dev/ttyS0")}, bridge});

    EspSerialFlashSettings settings;
    settings.serialService = serial;
    settings.clock = clock;
    auto espEngine = std::make_shared<EspNativeUsbFlashEngine>(std::make_shared<EspSerialFlashEngine>(settings));
    auto registry = std::make_shared<MapEmbeddedFlashEngineRegistry>(
        std::map<EmbeddedChipFamily, std::shared_ptr<EmbeddedFlashEngine>>{
            {EmbeddedChipFamily::esp32, espEngine}, {EmbeddedChipFamily::esp32s2, espEngine},
            {EmbeddedChipFamily::esp32s3, espEngine}, {EmbeddedChipFamily::esp32c3, espEngine}});

    auto source = std::make_shared<DirectoryEmbeddedCatalogSource>();
    const EmbeddedCatalogPtr catalog = awaitTask(source->loadCatalog());
    EmbeddedProductPtr devkit;
    for (const EmbeddedProductPtr &product : catalog->allProducts()) {
        if (product->id == QStringLiteral("orvex-esp32-devkit"))
            devkit = product;
    }
    ASSERT_NE(devkit, nullptr);

    EmbeddedFlashController controller(source, serial, registry, devkit);
    awaitTask(controller.refreshPorts());
    ASSERT_EQ(controller.selectedPort()->name, QStringLiteral("/dev/ttyUSB0")) << "the USB bridge is picked";
    controller.nextStep();
    controller.nextStep();
    ASSERT_EQ(controller.step(), EmbeddedFlashStep::flash);
    awaitTask(controller.startFlash(), 120000);

    ASSERT_EQ(controller.stage(), FirmwareFlashStage::completed)
        << controller.errorMessage().value_or(QString()).toStdString() << "\n"
        << controller.logs().join('\n').toStdString();
    EXPECT_DOUBLE_EQ(controller.progress(), 1.0);
    const EmbeddedFirmwarePtr firmware = devkit->targets[0]->firmwares[0];
    ASSERT_EQ(firmware->segments.size(), 3);
    for (const EmbeddedFirmwareSegment &segment : firmware->segments) {
        SCOPED_TRACE(segment.path.toStdString());
        const QByteArray expected = asset(segment.path);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(simulator->flash(segment.offset, expected.size()), expected);
    }
    EXPECT_GE(simulator->bootsIntoFirmware(), 1) << "the board restarts into its new firmware";
}
