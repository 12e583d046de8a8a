// The boards experience driven through its views, as a user would: the picker loads the
// built-in catalog, a search narrows it, a card tap hands the product over, the
// workbench opens, and the flash wizard's controls write the firmware through the
// workbench's own engine registry into a simulated board (the ESP ROM loader, or an
// ATmega328 running the Arduino bootloader in simavr).
#include "app/qt_chinese_translations.h"
#include "embedded/experience/embedded_catalog_source_handle.h"
#include "embedded/experience/flash/embedded_flash_state.h"
#include "embedded/experience/workbench/embedded_flash_setup.h"
#include "embedded/experience/workbench/embedded_workbench_session.h"
#include "embedded/flash/esp_command.h"
#include "embedded/flash/intel_hex.h"

#include "embedded/experience/boards_view_driver.h"
#include "fixtures/avr_simavr/simavr_arduino_peer.h"
#include "fixtures/embedded_catalog/test_embedded_catalog_source.h"
#include "fixtures/esp_rom_loader/esp_rom_simulator.h"
#include "support/await_task.h"
#include "support/usb_serial_port.h"
#include "support/virtual_flash_clock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The picker and, once a product is picked, the workbench, over the fake serial service.
class BoardsExperience : public BoardsViewDriver {
public:
    // clock: the engines' waits (null: real time, which a board in simavr needs).
    // catalog: the tests' catalog unless given (the built-in one, say).
    BoardsExperience(std::shared_ptr<FakeSerialPeer> board, QList<SerialPortInfo> ports,
                     std::shared_ptr<VirtualFlashClock> virtualClock,
                     std::shared_ptr<EmbeddedCatalogSource> catalog = testEmbeddedCatalogSource())
        : clock(std::move(virtualClock))
    {
        serial->setPeer(std::move(board));
        if (clock)
            serial->setClock([clock = clock] { return clock->now(); });
        serial->setPorts(std::move(ports));
        source = new EmbeddedCatalogSourceHandle(std::move(catalog), &owner);
        setup = new EmbeddedFlashSetup(serial, clock, nullptr, &owner);
        load(kBoardsScene, {{QStringLiteral("catalogSource"), QVariant::fromValue<QObject *>(source)},
                            {QStringLiteral("flashSetup"), QVariant::fromValue<QObject *>(setup)}});
    }

    // Picks a product in the picker by searching for it and tapping its card.
    void pick(const QString &search, const QString &productId)
    {
        ASSERT_TRUE(spinUntil([&] { return item(QStringLiteral("embedded-product-search-input")) != nullptr
                                           && !item(QStringLiteral("embedded-catalog-loading"))->isVisible(); }));
        type(QStringLiteral("embedded-product-search-input"), search);
        ASSERT_TRUE(spinUntil([&] { return item(QStringLiteral("embedded-product-") + productId) != nullptr; }));
        tap(QStringLiteral("embedded-product-") + productId);
        ASSERT_TRUE(spinUntil([&] { return root()->property("screen").value<QObject *>() != nullptr; }));
    }

    EmbeddedWorkbenchSession *session() const
    {
        QObject *screen = root()->property("screen").value<QObject *>();
        return screen ? screen->property("session").value<EmbeddedWorkbenchSession *>() : nullptr;
    }
    EmbeddedFlashState *flash() const { return session() ? session()->flash() : nullptr; }

    // Through the wizard: the flash entry, then "下一步" twice.
    void walkToFlashStep()
    {
        tap(QStringLiteral("embedded-nav-flash"));
        ASSERT_TRUE(spinUntil([&] { return flash()->canAdvance() && enabledItem(QStringLiteral("embedded-step-next")); }))
            << "the board's port is picked by itself";
        tap(QStringLiteral("embedded-step-next"));
        ASSERT_TRUE(spinUntil([&] { return flash()->step() == 1 && enabledItem(QStringLiteral("embedded-step-next")); }));
        EXPECT_FALSE(visibleItem(QStringLiteral("embedded-no-firmware-notice"))) << "the catalog lists this board's firmware";
        tap(QStringLiteral("embedded-step-next"));
        ASSERT_TRUE(spinUntil([&] { return flash()->step() == 2 && enabledItem(QStringLiteral("embedded-flash-start")); }));
    }

    // Presses the start button and waits for the flash to end. The run is watched on
    // the controller: the views hear it once per frame, and a run on the virtual clock
    // can start and end within one frame.
    void flashOnce()
    {
        bool started = false;
        EmbeddedFlashController *controller = flash()->controller();
        const QMetaObject::Connection watch = QObject::connect(controller, &EmbeddedFlashController::changed, &owner,
                                                               [&] { started = started || controller->isFlashing(); });
        tap(QStringLiteral("embedded-flash-start"));
        const bool ran = spinUntil([&] { return started && !controller->isFlashing(); }, 180000);
        QObject::disconnect(watch);
        ASSERT_TRUE(ran);
        flash()->publishNow();
    }

    QObject owner;
    std::shared_ptr<VirtualFlashClock> clock;
    std::shared_ptr<FakeSerialDeviceService> serial = std::make_shared<FakeSerialDeviceService>();
    EmbeddedCatalogSourceHandle *source = nullptr;
    EmbeddedFlashSetup *setup = nullptr;
};

} // namespace

TEST(EmbeddedBoardsEndToEnd, PickedEspBoardIsFlashedThroughTheWizard)
{
    auto simulator = std::make_shared<EspRomSimulator>(EspRomSimulator::Options{});
    // The second block of the write is refused once: the first flash fails mid-write.
    simulator->addFault({EspRomSimulator::Fault::Kind::errorStatus, EspCommand::flashData, 2});
    BoardsExperience boards(simulator, {SerialPortInfo{QStringLiteral("/dev/ttyS0")}, usbPort("/dev/ttyUSB0", 0x10C4)},
                            VirtualFlashClock::create());

    boards.pick(QStringLiteral("  DEVKIT "), QStringLiteral("orvex-esp32-devkit"));
    EXPECT_TRUE(spinUntil([&] { return !boards.visibleItem(QStringLiteral("embedded-product-orvex-esp32s3-cam")); }))
        << "the search hides the others";
    ASSERT_NE(boards.session(), nullptr);
    EXPECT_EQ(boards.session()->section(), QStringLiteral("overview")) << "a product with an overview opens on it";
    ASSERT_TRUE(spinUntil([&] { return boards.item(QStringLiteral("embedded-overview")) != nullptr; }));

    boards.walkToFlashStep();
    EXPECT_EQ(boards.flash()->selectedPortName(), QStringLiteral("/dev/ttyUSB0"));

    boards.flashOnce();
    ASSERT_EQ(boards.flash()->stage(), EmbeddedFlashState::Failed) << boards.flash()->logs().join('\n').toStdString();
    ASSERT_TRUE(spinUntil([&] { return boards.visibleItem(QStringLiteral("embedded-flash-failure")); }));
    EXPECT_EQ(boards.text(QStringLiteral("embedded-flash-failure-text")), boards.flash()->failureText());
    EXPECT_FALSE(boards.flash()->failureText().isEmpty());
    EXPECT_EQ(boards.flash()->primaryLabel(), QStringLiteral("开始烧录"));

    boards.flashOnce();
    ASSERT_EQ(boards.flash()->stage(), EmbeddedFlashState::Completed)
        << boards.flash()->failureText().toStdString() << "\n" << boards.flash()->logs().join('\n').toStdString();
    ASSERT_TRUE(spinUntil([&] { return boards.visibleItem(QStringLiteral("embedded-flash-success")); }));
    EXPECT_EQ(boards.flash()->primaryLabel(), QStringLiteral("再次烧录"));

    const EmbeddedProductPtr devkit = boards.session()->product().product();
    for (const EmbeddedFirmwareSegment &segment : devkit->targets[0]->firmwares[0]->segments) {
        const QByteArray expected = testEmbeddedFirmwareFile(segment.path);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(simulator->flash(segment.offset, expected.size()), expected) << segment.path.toStdString();
    }

    // "再次烧录" writes it again.
    boards.flashOnce();
    EXPECT_EQ(boards.flash()->stage(), EmbeddedFlashState::Completed);
    EXPECT_GE(simulator->bootsIntoFirmware(), 2);
}

TEST(EmbeddedBoardsEndToEnd, PickedArduinoIsFlashedThroughTheRealBootloader)
{
    SimavrArduino::Settings settings;
    settings.bootloaderHex = QStringLiteral(OPTIBOOT_ATMEGA328_HEX);
    auto chip = std::make_shared<SimavrArduino>(settings);
    QString error;
    ASSERT_TRUE(chip->start(&error)) << error.toStdString();
    BoardsExperience boards(std::make_shared<SimavrArduinoPeer>(chip), {usbPort("/dev/ttyACM0", 0x2341)}, nullptr);

    boards.pick(QStringLiteral("uno"), QStringLiteral("orvex-uno"));
    ASSERT_NE(boards.session(), nullptr);
    EXPECT_EQ(boards.session()->section(), QStringLiteral("flash")) << "no overview: the wizard comes first";
    boards.walkToFlashStep();
    EXPECT_EQ(boards.text(QStringLiteral("embedded-fixed-baud-text")),
              QStringLiteral("AVR 引导程序固定使用 115200 bps，OrvexDeck 会自动按协议配置。"));

    boards.flashOnce();
    ASSERT_EQ(boards.flash()->stage(), EmbeddedFlashState::Completed)
        << boards.flash()->failureText().toStdString() << "\n" << boards.flash()->logs().join('\n').toStdString();
    ASSERT_TRUE(spinUntil([&] { return boards.visibleItem(QStringLiteral("embedded-flash-success")); }));
    // The chip's own flash, read through simavr, holds the sketch.
    const QList<IntelHexRegion> sketch = decodeIntelHex(testEmbeddedFirmwareFile(QStringLiteral("avr/uno-blink.hex")));
    ASSERT_FALSE(sketch.isEmpty());
    for (const IntelHexRegion &region : sketch)
        EXPECT_EQ(chip->readFlash(quint32(region.start), int(region.bytes.size())), region.bytes);
}

// The built-in catalog carries no ESP32 firmware: the board is still offered, and its
// wizard says so and flashes the file the user picks.
TEST(EmbeddedBoardsEndToEnd, BoardWithoutCarriedFirmwareIsFlashedFromALocalFile)
{
    auto simulator = std::make_shared<EspRomSimulator>(EspRomSimulator::Options{});
    BoardsExperience boards(simulator, {usbPort("/dev/ttyUSB0", 0x10C4)}, VirtualFlashClock::create(),
                            std::make_shared<DirectoryEmbeddedCatalogSource>());

    boards.pick(QStringLiteral("devkit"), QStringLiteral("orvex-esp32-devkit"));
    ASSERT_NE(boards.session(), nullptr);
    ASSERT_TRUE(boards.session()->product().product()->targets[0]->firmwares.isEmpty());
    boards.tap(QStringLiteral("embedded-nav-flash"));
    ASSERT_TRUE(spinUntil([&] { return boards.flash()->canAdvance() && boards.enabledItem(QStringLiteral("embedded-step-next")); }));
    boards.tap(QStringLiteral("embedded-step-next"));
    ASSERT_TRUE(spinUntil([&] { return boards.flash()->step() == 1 && boards.visibleItem(QStringLiteral("embedded-no-firmware-notice")); }));
    EXPECT_EQ(boards.text(QStringLiteral("embedded-no-firmware-notice")),
              QStringLiteral("这块板卡没有随应用内置的固件：请使用本地固件文件，或在联网后从在线固件目录中选择。"));
    EXPECT_TRUE(boards.visibleItem(QStringLiteral("embedded-local-firmware-link")));
    EXPECT_FALSE(boards.flash()->canAdvance());
    EXPECT_EQ(boards.flash()->firmwareStepBody(), QStringLiteral("选择要写入 Orvex ESP32 开发板 的本地固件文件。"))
        << "no list to pick from";

    // What the file dialog answers.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("app.bin"));
    QByteArray image(12000, Qt::Uninitialized);
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = char((i * 7 + 3) & 0xFF);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(image) == image.size());
    file.close();
    boards.flash()->useLocalFirmware(path);
    ASSERT_TRUE(spinUntil([&] { return boards.enabledItem(QStringLiteral("embedded-step-next")) && boards.visibleItem(QStringLiteral("embedded-local-firmware-row")); }));
    EXPECT_FALSE(boards.visibleItem(QStringLiteral("embedded-no-firmware-notice")));
    EXPECT_EQ(boards.flash()->localFirmware().value(QStringLiteral("chipLabel")).toString(), QStringLiteral("ESP32"));
    boards.tap(QStringLiteral("embedded-step-next"));
    ASSERT_TRUE(spinUntil([&] { return boards.flash()->step() == 2 && boards.enabledItem(QStringLiteral("embedded-flash-start")); }));

    boards.flashOnce();
    ASSERT_EQ(boards.flash()->stage(), EmbeddedFlashState::Completed)
        << boards.flash()->failureText().toStdString() << "\n" << boards.flash()->logs().join('\n').toStdString();
    EXPECT_EQ(simulator->flash(0, image.size()), image);
}

namespace {

// The texts of every shown item that has one (labels and buttons alike), in tree order.
void collectShownTexts(QQuickItem *item, QStringList &found)
{
    if (!item || !item->isVisible())
        return;
    const QVariant text = item->property("text");
    if (text.typeId() == QMetaType::QString && !text.toString().isEmpty())
        found.append(text.toString());
    for (QQuickItem *child : item->childItems())
        collectShownTexts(child, found);
}

} // namespace

// "使用本地固件文件…" opens Qt's file picker in Chinese (its own buttons and labels, from
// Qt's catalogs and the product's words) and in the home folder, not in the folder the
// process started in; cancelling it leaves the choice as it was.
TEST(EmbeddedBoardsEndToEnd, TheLocalFirmwarePickerSpeaksChineseAndOpensAtHome)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    EXPECT_TRUE(installQtChineseTranslations()) << "Qt's Chinese catalogs (qt6-translations-l10n)";

    auto simulator = std::make_shared<EspRomSimulator>(EspRomSimulator::Options{});
    BoardsExperience boards(simulator, {usbPort("/dev/ttyUSB0", 0x10C4)}, VirtualFlashClock::create(),
                            std::make_shared<DirectoryEmbeddedCatalogSource>());
    boards.pick(QStringLiteral("devkit"), QStringLiteral("orvex-esp32-devkit"));
    ASSERT_NE(boards.session(), nullptr);
    boards.tap(QStringLiteral("embedded-nav-flash"));
    ASSERT_TRUE(spinUntil([&] { return boards.flash()->canAdvance() && boards.enabledItem(QStringLiteral("embedded-step-next")); }));
    boards.tap(QStringLiteral("embedded-step-next"));
    ASSERT_TRUE(spinUntil([&] { return boards.visibleItem(QStringLiteral("embedded-local-firmware-link")); }));
    boards.tap(QStringLiteral("embedded-local-firmware-link"));

    QObject *picker = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        for (QObject *dialog : boards.root()->findChildren<QObject *>()) {
            if (dialog->inherits("QQuickFileDialog") && dialog->property("visible").toBool())
                picker = dialog;
        }
        return picker != nullptr;
    }));
    EXPECT_EQ(picker->property("title").toString(), QStringLiteral("选择固件文件"));
    EXPECT_EQ(picker->property("currentFolder").toUrl(), QUrl::fromLocalFile(home.path()));

    QStringList shown;
    ASSERT_TRUE(spinUntil([&] {
        shown.clear();
        collectShownTexts(boards.window().contentItem(), shown);
        return shown.contains(QStringLiteral("取消"));
    })) << shown.join(u'|').toStdString();
    for (const char *word : {"打开", "取消", "文件类型", "固件文件 (*.bin *.hex)"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(word))) << word << " in " << shown.join(u'|').toStdString();
    for (const char *english : {"Open", "Cancel", "Filter", "File name"})
        EXPECT_FALSE(shown.contains(QString::fromLatin1(english))) << english;

    QMetaObject::invokeMethod(picker, "reject");
    ASSERT_TRUE(spinUntil([&] { return !picker->property("visible").toBool(); }));
    EXPECT_FALSE(boards.flash()->hasLocalFirmware());
    qputenv("HOME", oldHome);
}
