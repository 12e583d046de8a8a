// STM32 and AVR flashing through a serial line that runs in real time, as a ratio of the
// time the line needed for every byte carried (both directions) to the time the flash
// took. STM32: 64 KiB into the AN3155 simulator over a modelled 8E1 line at 115200 baud.
// AVR: the ATmega328P's whole application area (31.5 KiB) twice into simavr running
// optiboot in real time, whose UART carries the bytes at the line's pace (8N1 at 115200).
// The last line is the smaller of the two ratios.
#include "embedded/flash/avr_flash_engine.h"
#include "embedded/flash/stm32_flash_engine.h"

#include "fixtures/avr_simavr/simavr_arduino_peer.h"
#include "fixtures/serial_line_model/serial_line_model.h"
#include "fixtures/stm32_bootloader/stm32_simulator_peer.h"
#include "support/fake_serial_device_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

namespace {

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Runs the stream to its end; false when it did not complete.
bool runToEnd(FlashProgressStream &stream, FirmwareFlashProgress *last)
{
    bool finished = false;
    QObject::connect(&stream, &FlashProgressStream::progress, &stream,
                     [last](const FirmwareFlashProgress &event) { *last = event; });
    QObject::connect(&stream, &FlashProgressStream::finished, &stream, [&finished] { finished = true; });
    stream.listen();
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return last->stage == FirmwareFlashStage::completed;
}

EmbeddedFlashJob job(EmbeddedChipFamily chip, QByteArray image)
{
    EmbeddedFlashJob job;
    job.portName = QStringLiteral("/dev/ttyBENCH");
    job.chip = chip;
    job.label = QStringLiteral("bench");
    job.segments = {{0, std::move(image)}};
    return job;
}

double stm32Ratio()
{
    auto line = std::make_shared<SerialLineModel>(115200, 11);
    auto service = std::make_shared<FakeSerialDeviceService>();
    auto peer = std::make_shared<Stm32SimulatorPeer>(Stm32SimulatorSettings{}, line);
    service->setPeer(peer);
    Stm32FlashEngine engine(service);
    const QByteArray image = randomBytes(64 * 1024);
    auto stream = engine.flash(job(EmbeddedChipFamily::stm32, image));
    QElapsedTimer timer;
    timer.start();
    FirmwareFlashProgress last;
    const bool ok = runToEnd(*stream, &last);
    const double measured = timer.nsecsElapsed() / 1e9;
    const double lineSeconds = line->lineTime().count() / 1e9;
    const bool exact = peer->simulator().flashAt(0x08000000, image.size()) == image;
    std::printf("stm32: %s, image %s, %lld bytes on the line, line time %.3f s, measured %.3f s, ratio %.3f\n",
                ok ? "completed" : qPrintable(last.message), exact ? "byte-exact" : "DIFFERENT",
                static_cast<long long>(line->bytesCarried()), lineSeconds, measured, lineSeconds / measured);
    return ok && exact ? lineSeconds / measured : 0.0;
}

double avrRatio()
{
    SimavrArduino::Settings settings;
    settings.bootloaderHex = QStringLiteral(OPTIBOOT_ATMEGA328_HEX);
    auto board = std::make_shared<SimavrArduino>(settings);
    QString error;
    if (!board->start(&error)) {
        std::printf("avr: %s\n", qPrintable(error));
        return 0.0;
    }
    auto service = std::make_shared<FakeSerialDeviceService>();
    auto peer = std::make_shared<SimavrArduinoPeer>(board);
    service->setPeer(peer);
    AvrFlashEngine engine(service);
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    qint64 imageBytes = 0;
    for (int run = 0; run < 2 && ok; ++run) {
        const QByteArray image = randomBytes(int(AvrFlashLayout::applicationEnd));
        auto stream = engine.flash(job(EmbeddedChipFamily::avr, image));
        FirmwareFlashProgress last;
        ok = runToEnd(*stream, &last) && board->readFlash(0, image.size()) == image;
        if (!ok)
            std::printf("avr: %s\n", qPrintable(last.message));
        imageBytes += image.size();
    }
    const double measured = timer.nsecsElapsed() / 1e9;
    const qint64 carried = peer->hostBytes().size() + peer->chipByteCount();
    const double lineSeconds = carried * 10.0 / 115200.0;
    std::printf("avr: %s, %lld image bytes written and read back, %lld bytes on the line, line time %.3f s, "
                "measured %.3f s, ratio %.3f\n",
                ok ? "completed" : "failed", static_cast<long long>(imageBytes), static_cast<long long>(carried),
                lineSeconds, measured, lineSeconds / measured);
    return ok ? lineSeconds / measured : 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double stm32 = stm32Ratio();
    const double avr = avrRatio();
    std::printf("flash line-time ratio (bar >= 0.8): stm32 %.3f, avr %.3f, min %.3f\n", stm32, avr,
                std::min(stm32, avr));
    return 0;
}
