// Flashing 1 MiB into the ESP ROM-loader simulator through its real-time line model, at
// 115200 and at 921600 baud. The figure is the line's own time for the bytes the engine
// had to send (10 bits a byte at the rate in force) divided by the measured time of the
// whole flash (reset, sync, baud switch and every block's answer included). The last
// line gives both ratios with their bars.
#include "esp_rom_simulator.h"
#include "support/fake_serial_device_service.h"

#include "embedded/flash/esp_flash_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

namespace {

struct Measurement {
    bool completed = false;
    QString message;
    double seconds = 0;
    double lineSeconds = 0;
    qint64 hostBytes = 0;
};

Measurement flashOneMiB(int baudRate)
{
    EspRomSimulator::Options options;
    options.realTimeLine = true;
    auto rom = std::make_shared<EspRomSimulator>(options);
    auto service = std::make_shared<FakeSerialDeviceService>();
    service->setPeer(rom);
    EspSerialFlashSettings settings;
    settings.serialService = service;
    EspSerialFlashEngine engine(settings);

    QByteArray image(1024 * 1024, '\0');
    QRandomGenerator random(42);
    for (char &byte : image)
        byte = char(random.bounded(256));
    EmbeddedFlashJob job;
    job.portName = QStringLiteral("/dev/ttyUSB0");
    job.chip = EmbeddedChipFamily::esp32;
    job.baudRate = baudRate;
    job.label = QStringLiteral("bench");
    job.segments = {{0x10000, image}};

    Measurement measurement;
    bool finished = false;
    auto stream = engine.flash(job);
    QObject::connect(stream.get(), &FlashProgressStream::progress, [&](const FirmwareFlashProgress &event) {
        if (event.stage == FirmwareFlashStage::completed || event.stage == FirmwareFlashStage::failed) {
            measurement.completed = event.stage == FirmwareFlashStage::completed;
            measurement.message = event.message;
        }
    });
    QObject::connect(stream.get(), &FlashProgressStream::finished, [&] { finished = true; });
    QElapsedTimer timer;
    timer.start();
    stream->listen();
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    measurement.seconds = double(timer.nsecsElapsed()) / 1e9;
    measurement.lineSeconds = rom->hostLineSeconds();
    measurement.hostBytes = rom->hostBytes();
    if (measurement.completed && rom->flash(0x10000, image.size()) != image) {
        measurement.completed = false;
        measurement.message = QStringLiteral("flash contents differ");
    }
    return measurement;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    struct Bar {
        int baudRate;
        double bar;
        double ratio = 0;
    };
    Bar bars[] = {{115200, 0.9}, {921600, 0.85}};
    bool ok = true;
    for (Bar &bar : bars) {
        const Measurement m = flashOneMiB(bar.baudRate);
        if (!m.completed) {
            std::printf("%d baud: flash failed: %s\n", bar.baudRate, qPrintable(m.message));
            ok = false;
            continue;
        }
        bar.ratio = m.lineSeconds / m.seconds;
        std::printf("%d baud: %lld bytes sent, line time %.2f s, measured %.2f s, ratio %.3f (bar %.2f)\n",
                    bar.baudRate, static_cast<long long>(m.hostBytes), m.lineSeconds, m.seconds, bar.ratio, bar.bar);
        ok = ok && bar.ratio >= bar.bar;
    }
    std::printf("ESP flash 1 MiB, line time / measured time: %.3f at 115200 (bar 0.90), %.3f at 921600 (bar 0.85)\n",
                bars[0].ratio, bars[1].ratio);
    return ok ? 0 : 1;
}
