#pragma once

#include "embedded/experience/flash/embedded_flash_snapshot.h"
#include "ui/product_shell/product_guided_step_state.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The texts and rules of the three-step flash wizard. Per-product texts are chosen by
// exact comparison of the product id (and of the selected target's id "vision").

struct EmbeddedStepIntroText {
    QString body;
    QString hint;
};

// ---- Connect step ------------------------------------------------------------------

EmbeddedStepIntroText embeddedConnectIntro(const QString &productId, bool showDriverHint);
// "USB Serial · 1a86:7523", "USB 1a86:7523", the name alone, or none.
std::optional<QString> embeddedPortSubtitle(const SerialPortInfo &port);

// ---- Firmware step -----------------------------------------------------------------

// The product's targets whose chip is known and that list a firmware, in catalog order;
// when none lists one, those whose chip is known (flashed from a local file).
QList<EmbeddedFlashTargetPtr> embeddedFlashSupportedTargets(const EmbeddedProduct &product);
// The step's intro. Without catalog firmware for any target there is no list to pick
// from: the intro speaks of the local file and the workshop instead.
EmbeddedStepIntroText embeddedFirmwareStepIntro(const QString &productTitle, qsizetype supportedTargets,
                                                bool catalogListsFirmware);
// The line shown instead of the firmware list when the target lists no firmware and
// neither a local file nor a workshop firmware is chosen; empty otherwise.
QString embeddedNoFirmwareNotice(const EmbeddedFlashTarget *target, bool provided, bool local);
// "创意工坊固件", "本地固件" or "可用固件".
QString embeddedFirmwareSourceHeader(bool provided, bool local);
// The width of each target segment for the space available.
int embeddedTargetSegmentWidth(const QString &productId, const QStringList &supportedTargetTitles, double availableWidth);
// The typed flash offset: "0x…" hexadecimal or decimal, either with a sign; empty is 0;
// none when the text is not a number.
std::optional<qint64> parseEmbeddedFlashOffset(const QString &text);
// Firmwares with a display order first (ascending), the rest after, each in catalog order.
QList<EmbeddedFirmwarePtr> embeddedFirmwaresInDisplayOrder(const EmbeddedFlashTarget &target);
// The chip family's label, or the chip text in upper case.
QString embeddedFirmwareBadge(const EmbeddedFlashTarget &target);
// The target's title, with " · " + version when the firmware has one.
QString embeddedFirmwareCaption(const EmbeddedFlashTarget &target, const EmbeddedFirmware &firmware);
// The notes with the summed segment sizes: "notes（固件文件大小 1.5 MB）"; none when both
// are empty.
std::optional<QString> embeddedFirmwareSubtitle(const EmbeddedFirmware &firmware);
// The last piece of a path split at "/" and "\".
QString embeddedPathBasename(const QString &path);

// ---- Flash step --------------------------------------------------------------------

// The ESP32 family's three speeds.
const QList<int> &embeddedEspTransferRates();
// The position of a rate among the three speeds; -1 for any other rate.
int embeddedSpeedSegmentIndex(int baudRate);
// "STM32 引导程序固定使用 115200 bps，OrvexDeck 会自动按协议配置。"
QString embeddedFixedBaudText(const std::optional<EmbeddedChipFamily> &chip, int baudRate);

struct EmbeddedSummaryRow {
    QString label;
    QString value;
};
// 串口, 固件, 芯片, 烧录速度 and, unless a catalog source has no firmware selected, 烧录偏移.
QList<EmbeddedSummaryRow> embeddedFlashSummaryRows(const EmbeddedFlashSnapshot &snapshot);

struct EmbeddedKeyedText {
    QString key;
    QString text;
};
std::optional<EmbeddedKeyedText> embeddedFlashPreflight(const QString &productId, const QString &targetId);
QString embeddedFlashWarning(const QString &productId, const QString &targetId);

struct EmbeddedGuidedStep {
    QString title;
    QString description;
    ProductGuidedStepState::Value state = ProductGuidedStepState::Pending;
};
// The six guided steps for the controller's stage; a failed flash keeps the step it
// stopped at active.
QList<EmbeddedGuidedStep> embeddedFlashGuidedSteps(const std::optional<FirmwareFlashStage> &stage,
                                                   const std::optional<FirmwareFlashStage> &lastActiveStage,
                                                   double progress);

// After a completed flash.
QString embeddedFlashSuccessText(const QString &productId);
// Under a failed flash.
QString embeddedFlashTroubleshooting(const QString &productId);
// "再次烧录" after a completed flash, else "开始烧录".
QString embeddedFlashPrimaryLabel(const std::optional<FirmwareFlashStage> &stage);
