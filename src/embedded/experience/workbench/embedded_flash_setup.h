#pragma once

#include "device_tools/serial/serial_device_service.h"
#include "embedded/flash/flash_clock.h"
#include "embedded/flash/flash_engine.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

// What a board workbench flashes through: the serial-port service its engines and port
// listing use, and the clock the engines wait on. The application leaves it out (the
// production serial service, real time); tests hand in a simulator behind the fake
// serial service with a virtual clock, or a registry of their own.
class EmbeddedFlashSetup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application or a test")

public:
    explicit EmbeddedFlashSetup(std::shared_ptr<SerialDeviceService> serialService,
                                std::shared_ptr<FlashClock> clock = nullptr,
                                std::shared_ptr<EmbeddedFlashEngineRegistry> engines = nullptr, QObject *parent = nullptr);
    ~EmbeddedFlashSetup() override;

    const std::shared_ptr<SerialDeviceService> &serialService() const { return serialService_; }
    // Null: real time.
    const std::shared_ptr<FlashClock> &clock() const { return clock_; }
    // Null: the application's engines over serialService().
    const std::shared_ptr<EmbeddedFlashEngineRegistry> &engines() const { return engines_; }

private:
    std::shared_ptr<SerialDeviceService> serialService_;
    std::shared_ptr<FlashClock> clock_;
    std::shared_ptr<EmbeddedFlashEngineRegistry> engines_;
};

// The production serial-port service, shared without being owned.
std::shared_ptr<SerialDeviceService> productionSerialDeviceService();

// The board workbench's engines: one native-USB ESP engine over one serial ESP engine
// for the four ESP families, and one engine each for STM32, AVR, K210 and micro:bit, all
// over the given serial service (clock null: real time).
std::shared_ptr<MapEmbeddedFlashEngineRegistry> buildEmbeddedFlashEngines(std::shared_ptr<SerialDeviceService> serialService,
                                                                          std::shared_ptr<FlashClock> clock = nullptr);
