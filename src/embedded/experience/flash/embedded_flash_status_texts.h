#pragma once

#include "embedded/controller/embedded_provided_firmware.h"
#include "embedded/flash/firmware_flash_progress.h"

#include <QList>
#include <QString>

#include <optional>

// The texts of the flash status card shown outside the flash wizard.

// "读取固件…" for preparing … "失败" for failed; empty for none.
QString embeddedFlashStageLabel(const std::optional<FirmwareFlashStage> &stage);

// "512 B", "10 KB", "1.00 MB".
QString embeddedFlashByteCount(qint64 count);

// The card's title row: the first case that holds, in this order.
enum class EmbeddedFlashCardState { failed, completed, flashing, ready };
EmbeddedFlashCardState embeddedFlashCardState(bool failed, bool completed, bool flashing);
// "烧录失败", "烧录完成", "正在烧录", "准备烧录".
QString embeddedFlashCardTitle(EmbeddedFlashCardState state);

// One row per segment of handed-over firmware: "0x" + offset in lower-case hex, and
// its size.
struct EmbeddedFlashSegmentRow {
    QString offset;
    QString size;
};
QList<EmbeddedFlashSegmentRow> embeddedFlashSegmentRows(const EmbeddedProvidedFirmware &firmware);
// "2 段 · 共 1.00 MB · ESP32".
QString embeddedFlashSegmentsSummary(const EmbeddedProvidedFirmware &firmware);
