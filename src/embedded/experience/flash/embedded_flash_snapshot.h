#pragma once

#include "device_tools/serial/serial_port_info.h"
#include "embedded/catalog/embedded_catalog.h"
#include "embedded/controller/embedded_flash_controller.h"
#include "embedded/controller/embedded_provided_firmware.h"
#include "embedded/flash/firmware_flash_progress.h"

#include <QList>
#include <QStringList>

#include <optional>

// What the flash wizard and the status card read of the flash controller at one moment.
// The texts of those views are functions of it, so they can be checked without a run.
struct EmbeddedFlashSnapshot {
    EmbeddedProductPtr product;
    EmbeddedFlashStep step = EmbeddedFlashStep::connect;
    std::optional<SerialPortInfo> port;
    EmbeddedFlashTargetPtr target;
    EmbeddedFirmwarePtr firmware;
    std::optional<QString> localPath;
    EmbeddedChipFamily localChip = EmbeddedChipFamily::esp32;
    qint64 localOffset = 0;
    std::optional<EmbeddedProvidedFirmware> provided;
    std::optional<EmbeddedChipFamily> effectiveChip;
    int baudRate = 460800;
    bool flashing = false;
    std::optional<FirmwareFlashStage> stage;
    std::optional<FirmwareFlashStage> lastActiveStage;
    double progress = 0.0;
    std::optional<QString> error;
    // The connect step's list.
    QList<SerialPortInfo> ports;
    bool scanning = false;
    std::optional<QString> portError;
    bool canAdvance = false;
    QStringList logs;

    QString productId() const { return product ? product->id : QString(); }
    QString targetId() const { return target ? target->id : QString(); }

    static EmbeddedFlashSnapshot of(const EmbeddedFlashController &controller);
};
