// Every serial engine end to end over the production serial service: LibSerialDeviceService
// with its worker-thread opening and reader, bound to a pseudo-terminal whose far end is
// the chip's simulator. Each write call takes at most a few bytes, so the engines' loops
// over partial writes carry every command and block; the control lines reach the
// simulator one at a time, as the serial library sets them.
#include "device_tools/serial/lib_serial_device_service.h"
#include "embedded/flash/avr_flash_engine.h"
#include "embedded/flash/esp_flash_engine.h"
#include "embedded/flash/k210_flash_engine.h"
#include "embedded/flash/stm32_flash_engine.h"

#include "embedded/flash/flash_test_images.h"
#include "fixtures/avr_simavr/simavr_arduino_peer.h"
#include "fixtures/esp_rom_loader/esp_rom_simulator.h"
#include "fixtures/k210_isp/k210_isp_simulator.h"
#include "fixtures/serial_pty/pty_serial_board.h"
#include "fixtures/stm32_bootloader/stm32_simulator_peer.h"
#include "support/flash_run_recorder.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Small and odd, so no command or block of any engine fits one write.
constexpr int kWriteChunkLimit = 61;

EmbeddedFlashJob jobFor(const PtySerialBoard &board, EmbeddedChipFamily chip, QList<EmbeddedFlashJobSegment> segments)
{
    EmbeddedFlashJob job;
    job.portName = board.portName();
    job.chip = chip;
    job.label = QStringLiteral("测试固件");
    job.segments = std::move(segments);
    return job;
}

void expectCompletedInPieces(const FlashRunRecord &record, const PtySerialBoard &board)
{
    ASSERT_TRUE(record.finished);
    EXPECT_EQ(record.terminalCount(), 1);
    EXPECT_EQ(record.last().stage, FirmwareFlashStage::completed) << record.last().message.toStdString();
    EXPECT_GT(board.partialWrites(), 0);
    EXPECT_LE(board.largestAcceptedWrite(), kWriteChunkLimit);
    EXPECT_GE(board.opens(), 1);
}

// Whether some call asked for both lines, which the simulator then saw one at a time.
bool setBothLinesInOneCall(const PtySerialBoard &board)
{
    for (const PtySerialBoard::LineCall &call : board.lineCalls())
        if (call.dtr && call.rts)
            return true;
    return false;
}

} // namespace

TEST(FlashOverSerialPty, EspEngineResetsSwitchesSpeedAndWritesByteExact)
{
    auto rom = std::make_shared<EspRomSimulator>(EspRomSimulator::Options{});
    PtySerialBoard board(rom, kWriteChunkLimit);
    ASSERT_TRUE(board.isOpen());
    EspSerialFlashSettings settings;
    settings.serialService = std::make_shared<LibSerialDeviceService>(board.serialPortApi());
    EspSerialFlashEngine engine(settings);

    const QByteArray image = randomImage(20000, 31);
    EmbeddedFlashJob job = jobFor(board, EmbeddedChipFamily::esp32, {{0x10000, image}});
    job.baudRate = 460800;
    auto stream = engine.flash(std::move(job));
    const FlashRunRecord record = runFlashToEnd(*stream);

    expectCompletedInPieces(record, board);
    EXPECT_EQ(rom->flash(0x10000, image.size()), image);
    EXPECT_TRUE(setBothLinesInOneCall(board));
    EXPECT_GE(rom->bootsIntoFirmware(), 1);
}

TEST(FlashOverSerialPty, Stm32EngineWritesByteExact)
{
    auto peer = std::make_shared<Stm32SimulatorPeer>();
    PtySerialBoard board(peer, kWriteChunkLimit);
    ASSERT_TRUE(board.isOpen());
    Stm32FlashEngine engine(std::make_shared<LibSerialDeviceService>(board.serialPortApi()));

    const QByteArray image = randomImage(6000, 32);
    auto stream = engine.flash(jobFor(board, EmbeddedChipFamily::stm32, {{0, image}}));
    const FlashRunRecord record = runFlashToEnd(*stream);

    expectCompletedInPieces(record, board);
    EXPECT_EQ(peer->simulator().flash().left(image.size()), image);
}

TEST(FlashOverSerialPty, AvrEngineResetsOptibootAndWritesByteExact)
{
    SimavrArduino::Settings chipSettings;
    chipSettings.bootloaderHex = QStringLiteral(OPTIBOOT_ATMEGA328_HEX);
    auto chip = std::make_shared<SimavrArduino>(chipSettings);
    QString error;
    ASSERT_TRUE(chip->start(&error)) << error.toStdString();
    PtySerialBoard board(std::make_shared<SimavrArduinoPeer>(chip), kWriteChunkLimit);
    ASSERT_TRUE(board.isOpen());
    AvrFlashEngine engine(std::make_shared<LibSerialDeviceService>(board.serialPortApi()));

    // The chip starts the upload as its sketch when the bootloader leaves; it must not run
    // random instructions (simavr lets them reach SPM and rewrite the flash being checked),
    // so the image begins with a jump to itself ("rjmp .-2").
    QByteArray image = randomImage(4096, 33);
    image[0] = char(0xFF);
    image[1] = char(0xCF);
    auto stream = engine.flash(jobFor(board, EmbeddedChipFamily::avr, {{0, image}}));
    const FlashRunRecord record = runFlashToEnd(*stream);

    expectCompletedInPieces(record, board);
    const QByteArray flash = chip->readFlash(0, image.size());
    qsizetype firstDifference = 0;
    while (firstDifference < std::min(flash.size(), image.size()) && flash[firstDifference] == image[firstDifference])
        ++firstDifference;
    EXPECT_EQ(flash, image) << "first difference at byte " << firstDifference << " of " << image.size();
    EXPECT_TRUE(setBothLinesInOneCall(board));
}

TEST(FlashOverSerialPty, K210EngineLoadsItsLoaderAndWritesByteExact)
{
    const QByteArray loader = randomImage(2500, 34);
    auto isp = std::make_shared<K210IspSimulator>(loader);
    PtySerialBoard board(isp, kWriteChunkLimit);
    ASSERT_TRUE(board.isOpen());
    K210FlashSettings settings;
    settings.serialService = std::make_shared<LibSerialDeviceService>(board.serialPortApi());
    settings.loaderSource = [loader]() -> QCoro::Task<std::optional<QByteArray>> {
        co_return std::optional<QByteArray>(loader);
    };
    K210FlashEngine engine(settings);

    const QByteArray image = randomImage(10000, 35);
    auto stream = engine.flash(jobFor(board, EmbeddedChipFamily::k210, {{0x10000, image}}));
    const FlashRunRecord record = runFlashToEnd(*stream);

    expectCompletedInPieces(record, board);
    EXPECT_EQ(isp->flash(0x10000, image.size()), image);
    EXPECT_TRUE(setBothLinesInOneCall(board));
}
