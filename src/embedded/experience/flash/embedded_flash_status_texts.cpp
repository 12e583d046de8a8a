/*
 * Turns the state of a flash and the firmware handed over for it into the Chinese strings and rows
 * of a status card. Three flags are first reduced to one card state, which then picks the title,
 * while stage labels are looked up separately. Segment rows and the summary line share one byte
 * formatter, so sizes read alike in both. The functions keep no state and depend on their
 * arguments alone.
 */
#include "embedded/experience/flash/embedded_flash_status_texts.h"

#include <QtMath>

QString embeddedFlashStageLabel(const std::optional<FirmwareFlashStage> &stage)
{
    // Having no stage is a normal input and gives an empty label; the dereference below relies on
    // this check.
    if (!stage)
        return {};
    switch (*stage) {
    case FirmwareFlashStage::preparing: return QStringLiteral("读取固件…");
    case FirmwareFlashStage::connecting: return QStringLiteral("连接开发板…");
    case FirmwareFlashStage::erasing: return QStringLiteral("擦除…");
    case FirmwareFlashStage::writing: return QStringLiteral("写入…");
    case FirmwareFlashStage::verifying: return QStringLiteral("收尾并重启…");
    case FirmwareFlashStage::completed: return QStringLiteral("完成");
    case FirmwareFlashStage::failed: return QStringLiteral("失败");
    }
    return {};
}

QString embeddedFlashByteCount(qint64 count)
{
    // The unit is picked from the raw count, before rounding, so 1048575 bytes still reads "1024
    // KB" while 1048576 reads "1.00 MB". Kilobytes are rounded to whole numbers: 1536 bytes is 1.5
    // and becomes "2 KB".
    if (count >= 1048576)
        return QString::number(double(count) / 1048576.0, 'f', 2) + QStringLiteral(" MB");
    if (count < 1024)
        return QString::number(count) + QStringLiteral(" B");
    return QString::number(qRound64(double(count) / 1024.0)) + QStringLiteral(" KB");
}

EmbeddedFlashCardState embeddedFlashCardState(bool failed, bool completed, bool flashing)
{
    // The flags may overlap. A failure outranks the other two, and a completed flash outranks one
    // still marked as flashing.
    if (failed)
        return EmbeddedFlashCardState::failed;
    if (completed)
        return EmbeddedFlashCardState::completed;
    if (flashing)
        return EmbeddedFlashCardState::flashing;
    return EmbeddedFlashCardState::ready;
}

QString embeddedFlashCardTitle(EmbeddedFlashCardState state)
{
    switch (state) {
    case EmbeddedFlashCardState::failed: return QStringLiteral("烧录失败");
    case EmbeddedFlashCardState::completed: return QStringLiteral("烧录完成");
    case EmbeddedFlashCardState::flashing: return QStringLiteral("正在烧录");
    case EmbeddedFlashCardState::ready: return QStringLiteral("准备烧录");
    }
    return {};
}

QList<EmbeddedFlashSegmentRow> embeddedFlashSegmentRows(const EmbeddedProvidedFirmware &firmware)
{
    QList<EmbeddedFlashSegmentRow> rows;
    // Rows keep the segments' order; an offset of 65536 becomes "0x10000".
    for (const EmbeddedFlashJobSegment &segment : firmware.segments)
        rows.append({QStringLiteral("0x") + QString::number(segment.offset, 16), embeddedFlashByteCount(segment.bytes.size())});
    return rows;
}

QString embeddedFlashSegmentsSummary(const EmbeddedProvidedFirmware &firmware)
{
    return QString::number(firmware.segments.size()) + QStringLiteral(" 段 · 共 ")
        + embeddedFlashByteCount(firmware.totalBytes()) + QStringLiteral(" · ") + embeddedChipFamilyLabel(firmware.chip);
}
