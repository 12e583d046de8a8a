// The flash wizard on screen while it writes 1 MiB to an ESP32 at 921600 baud: the
// workbench's own engines flash a local image into the ESP ROM-loader simulator through
// its real-time line model, and the wizard's flash step follows every progress event.
// Frames are requested back to back on one thread that renders and animates, while a
// 1 ms timer on that thread stamps each turn of its event loop: the longest gap between
// two turns, less the software rasteriser's drawing within it, is the longest time the
// UI thread was held by the application (events, bindings, polish, synchronisation).
// It is compared with the 16.7 ms of a 60 Hz frame; the longest interval between
// presented frames, drawing included, is printed beside it.
// Last line: the ratio (bar: <= 1.0).
#include "esp_rom_simulator.h"
#include "support/fake_serial_device_service.h"

#include "boards_bench_scene.h"
#include "embedded/catalog/directory_embedded_catalog_source.h"
#include "embedded/experience/embedded_catalog_source_handle.h"
#include "embedded/experience/flash/embedded_flash_state.h"
#include "embedded/experience/workbench/embedded_flash_setup.h"
#include "embedded/experience/workbench/embedded_workbench_session.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;

const char *const kScene = R"(
import QtQuick
import OrvexDeck

Rectangle {
    property var flash
    color: OrvexTheme.palette.canvas
    EmbeddedFlashPanel {
        anchors.fill: parent
        flash: parent.flash
    }
}
)";

const QByteArray kProduct = R"({"series": [{"id": "esp32", "title": "ESP32", "products": [{"id": "bench-board",
  "title": "ESP32 开发板", "targets": [{"id": "main", "title": "主控", "chip": "esp32", "firmwares": [
  {"id": "demo", "name": "演示", "segments": [{"offset": 65536, "path": "a.bin"}]}]}]}]}]})";

bool spin(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

int main(int argc, char **argv)
{
    prepareUiThreadFrameTiming();
    QGuiApplication app(argc, argv);
    OrvexThemeController::instance();

    QTemporaryDir dir;
    QByteArray image(1024 * 1024, '\0');
    QRandomGenerator random(42);
    for (char &byte : image)
        byte = char(random.bounded(256));
    const QString imagePath = dir.filePath(QStringLiteral("app.bin"));
    QFile file(imagePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size()) {
        std::printf("flash wizard benchmark: the image could not be written\n");
        return 1;
    }
    file.close();

    EspRomSimulator::Options options;
    options.realTimeLine = true;
    auto rom = std::make_shared<EspRomSimulator>(options);
    auto serial = std::make_shared<FakeSerialDeviceService>();
    serial->setPeer(rom);
    SerialPortInfo bridge;
    bridge.name = QStringLiteral("/dev/ttyUSB0");
    bridge.vendorId = 0x10C4;
    serial->setPorts({bridge});

    EmbeddedFlashSetup setup(serial);
    EmbeddedCatalogSourceHandle source(std::make_shared<DirectoryEmbeddedCatalogSource>());
    EmbeddedWorkbenchSession session;
    session.setProduct(EmbeddedProductValue(EmbeddedCatalog::parse(kProduct)->allProducts().at(0)));
    session.setCatalogSource(&source);
    session.setFlashSetup(&setup);
    session.start();
    EmbeddedFlashController &controller = *session.controller();
    if (!spin([&] { return controller.selectedPort().has_value(); }, 10000)) {
        std::printf("flash wizard benchmark: the board's port was not listed\n");
        return 1;
    }
    controller.nextStep();
    controller.useLocalFirmware(imagePath);
    controller.setLocalOffset(0x10000);
    controller.nextStep();
    controller.setTransferBaudRate(921600);
    if (controller.step() != EmbeddedFlashStep::flash || controller.transferBaudRate() != 921600) {
        std::printf("flash wizard benchmark: the wizard did not reach its flash step at 921600 baud\n");
        return 1;
    }

    QQuickWindow window;
    window.resize(1100, 820);
    QQmlEngine engine;
    const std::unique_ptr<QQuickItem> scene = loadBenchScene(
        engine, window, kScene, {{QStringLiteral("flash"), QVariant::fromValue<QObject *>(session.flash())}},
        "flash wizard benchmark");
    if (!scene)
        return 1;

    // Frames back to back: each presented frame asks for the next one.
    FrameDrawingClock drawing(window);
    qint64 lastFrameNs = -1;
    double longestFrameMs = 0;
    int frames = 0;
    bool measuring = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        const qint64 now = drawing.nowNs();
        if (measuring && lastFrameNs >= 0) {
            longestFrameMs = std::max(longestFrameMs, (now - lastFrameNs) / 1e6);
            ++frames;
        }
        lastFrameNs = now;
        window.requestUpdate();
    });
    qint64 lastTurnNs = -1;
    double longestMs = 0;
    QTimer turns;
    turns.setTimerType(Qt::PreciseTimer);
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, &window, [&] {
        const qint64 now = drawing.nowNs();
        const qint64 drawn = drawing.takeDrawingNs();
        if (measuring && lastTurnNs >= 0)
            longestMs = std::max(longestMs, (now - lastTurnNs - drawn) / 1e6);
        lastTurnNs = now;
    });
    turns.start();
    window.show();
    spin([&] { return lastFrameNs >= 0; }, 5000);
    QCoreApplication::processEvents();

    QElapsedTimer flashTime;
    flashTime.start();
    measuring = true;
    lastFrameNs = drawing.nowNs();
    lastTurnNs = lastFrameNs;
    drawing.takeDrawingNs();
    controller.startFlash();
    spin([&] { return controller.isFlashing(); }, 10000);
    spin([&] { return !controller.isFlashing(); }, 300000);
    measuring = false;
    const double seconds = flashTime.nsecsElapsed() / 1e9;

    if (controller.stage() != FirmwareFlashStage::completed || rom->flash(0x10000, image.size()) != image) {
        std::printf("flash wizard benchmark: the flash did not complete: %s\n",
                    qPrintable(controller.errorMessage().value_or(QStringLiteral("contents differ"))));
        return 1;
    }
    std::printf("1 MiB at 921600 baud through the wizard: %.2f s, %d frames (%.1f per second)\n", seconds, frames,
                frames / seconds);
    std::printf("longest interval between presented frames (with software drawing): %.2f ms\n", longestFrameMs);
    std::printf("longest UI-thread stall, less the drawing: %.2f ms\n", longestMs);
    std::printf("flash wizard during a 1 MiB ESP flash at 921600 baud, longest UI-thread stall / 16.7 ms frame (bar <= 1.0): %.3f\n",
                longestMs / kBudgetMs);
    return 0;
}
