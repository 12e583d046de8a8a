/*
 * Supplies the wording and small decisions of a flash wizard, from picking a port through choosing
 * firmware to showing progress and results. Product ids select the instructions and warnings, with
 * general texts for ids that have no branch of their own. Other functions filter and sort catalog
 * entries, parse a typed offset and turn a snapshot into summary rows. Where several firmware
 * sources are set, workshop firmware goes before a local file, and a local file before the
 * catalog. Nothing is kept between calls except constant tables, so the results follow from the
 * arguments.
 */
#include "embedded/experience/flash/embedded_flash_wizard_texts.h"

#include <QtMath>

#include <algorithm>

namespace {

// The first five are compared with product ids, the last with target ids. The comparison is
// case-sensitive, so a differently written id gets the general texts.
const QString kArduino = QStringLiteral("arduino");
const QString kZennic = QStringLiteral("zennic-uno");
const QString kPlinkar = QStringLiteral("plinkar");
const QString kTrevick = QStringLiteral("trevick");
const QString kTrevickAi = QStringLiteral("trevick-ai");
const QString kVisionTarget = QStringLiteral("vision");

// Both ids share their texts, so the product branches below ask this instead of comparing with one
// of them.
bool isTrevick(const QString &productId)
{
    return productId == kTrevick || productId == kTrevickAi;
}

// Products whose main controller is an Arduino UNO on a Type-B cable.
bool isTypeBProduct(const QString &productId)
{
    return productId == kArduino || productId == kZennic || productId == kPlinkar || isTrevick(productId);
}

QString hexOffset(qint64 offset)
{
    return QStringLiteral("0x") + QString::number(offset, 16);
}

// Offsets stay in the order given: 4096 and 32768 become "0x1000、0x8000".
QString hexOffsets(const QList<qint64> &offsets)
{
    QStringList texts;
    for (const qint64 offset : offsets)
        texts << hexOffset(offset);
    return texts.join(QStringLiteral("、"));
}

// An optional sign, then digits of the base and nothing else.
std::optional<qint64> parseSignedInteger(const QString &text, int base)
{
    // One sign at most is taken off here. In "--5" the second sign stays among the digits and the
    // check below rejects it.
    QString digits = text;
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.startsWith(QLatin1Char('-'));
        digits = digits.mid(1);
    }
    // Catches a lone sign and also a bare "0x", whose prefix the caller has already removed.
    if (digits.isEmpty())
        return std::nullopt;
    // toLongLong alone would be too lenient: it skips surrounding blanks and takes a sign of its
    // own, so "0x 10" would pass. The range test is needed because isDigit also accepts digits of
    // other scripts, such as full-width ones. Hex letters count in lower case only, so the caller
    // has to lower the text first.
    for (const QChar c : digits) {
        const bool digit = base == 16 ? (c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))) : c.isDigit();
        if (!digit || c.unicode() > 0x7F)
            return std::nullopt;
    }
    bool ok = false;
    // Fails when the digits exceed the qint64 range, which gives no value rather than a wrapped
    // one. The magnitude is parsed without its sign, so it is at most 9223372036854775807 and
    // negating it cannot overflow.
    const qint64 value = digits.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    return negative ? -value : value;
}

// Gives the number of guided steps already done, which is also the index of the active step.
// Completed jumps from 4 to 6, the full number of steps, so that none is left active. The order
// must match the step list in embeddedFlashGuidedSteps, which replaces a failed stage before
// calling this.
int finishedSteps(FirmwareFlashStage stage)
{
    switch (stage) {
    case FirmwareFlashStage::preparing: return 0;
    case FirmwareFlashStage::connecting: return 1;
    case FirmwareFlashStage::erasing: return 2;
    case FirmwareFlashStage::writing: return 3;
    case FirmwareFlashStage::verifying: return 4;
    case FirmwareFlashStage::completed: return 6;
    case FirmwareFlashStage::failed: return 0;
    }
    return 0;
}

} // namespace

// ---- Connect step ------------------------------------------------------------------

EmbeddedStepIntroText embeddedConnectIntro(const QString &productId, bool showDriverHint)
{
    const QString typeBHint = QStringLiteral("请同时关闭 Arduino IDE、串口监视器和其他可能占用串口的软件。");
    if (productId == kArduino)
        return {QStringLiteral("确认实物扩展板型号与上一步选择一致，关闭外部电源并拔下蓝牙模块，再用 USB Type-B 数据线连接 Arduino UNO，然后选择新出现的串口。"),
                typeBHint};
    if (productId == kZennic)
        return {QStringLiteral("先关闭电池盒电源并拔下蓝牙模块，再用 USB Type-B 数据线连接机械手掌，然后选择新出现的串口。烧录期间电池开关保持 OFF。"),
                typeBHint};
    if (productId == kPlinkar)
        return {QStringLiteral("烧录 Arduino UNO 主控时关闭电池电源、拔下蓝牙模块并连接 Type-B；烧录 ESP32-S3 视觉模块时用扩展板 Type-C 串口连接电脑。然后选择对应串口。"),
                typeBHint};
    if (isTrevick(productId))
        return {QStringLiteral("烧录 Arduino UNO 主控时关闭电池电源、拔下蓝牙模块并连接 Type-B；烧录 ESP32-S3 视觉模块时连接视觉扩展板 Type-C。然后选择对应串口。"),
                typeBHint};
    // showDriverHint matters only here; the products handled above get the hint about closing
    // serial port software whatever its value.
    return {QStringLiteral("用 USB 数据线将设备连接到电脑，并打开设备电源开关，然后在下方列表中选择对应的串口。"),
            showDriverHint ? QStringLiteral("若列表中未出现串口，请先安装 CH34x 串口驱动，再点击刷新。")
                           : QStringLiteral("若列表中未出现串口，请检查数据线是否支持数据传输。")};
}

std::optional<QString> embeddedPortSubtitle(const SerialPortInfo &port)
{
    // The most specific name wins: product, then description, then manufacturer. Only an absent
    // value moves on to the next one; a present but empty string is kept.
    std::optional<QString> name = port.productName;
    if (!name)
        name = port.description;
    if (!name)
        name = port.manufacturer;
    // Both ids are needed for the suffix; with just one of them the name stands alone. Each is
    // padded to four hex digits, so a product id of 0x43 shows as "0043".
    if (port.vendorId && port.productId) {
        const QString ids = QStringLiteral("%1:%2").arg(*port.vendorId, 4, 16, QLatin1Char('0')).arg(*port.productId, 4, 16, QLatin1Char('0'));
        return name ? *name + QStringLiteral(" · ") + ids : QStringLiteral("USB ") + ids;
    }
    return name;
}

// ---- Firmware step -----------------------------------------------------------------

QList<EmbeddedFlashTargetPtr> embeddedFlashSupportedTargets(const EmbeddedProduct &product)
{
    // Two passes: a single target with flash support is enough to skip the second one, and targets
    // that only have a known chip are then left out.
    QList<EmbeddedFlashTargetPtr> targets;
    for (const EmbeddedFlashTargetPtr &target : product.targets) {
        if (target->flashSupported())
            targets.append(target);
    }
    if (!targets.isEmpty())
        return targets;
    for (const EmbeddedFlashTargetPtr &target : product.targets) {
        if (target->chipFamily())
            targets.append(target);
    }
    return targets;
}

EmbeddedStepIntroText embeddedFirmwareStepIntro(const QString &productTitle, qsizetype supportedTargets,
                                                bool catalogListsFirmware)
{
    // The catalog decides which sources are mentioned, the number of targets whether one must be
    // confirmed first. A count of 0 is worded like 1, since in neither case is there a choice
    // between targets.
    if (!catalogListsFirmware) {
        return {supportedTargets < 2 ? QStringLiteral("选择要写入 ") + productTitle + QStringLiteral(" 的本地固件文件。")
                                     : QStringLiteral("先确认要写入的烧录目标，再选择本地固件文件。"),
                QStringLiteral("也可以在“创意工坊”中挑选适配这块板卡的固件直接烧录。")};
    }
    const QString hint = QStringLiteral("除产品固件外，也可以使用创意工坊固件或本地固件文件。");
    if (supportedTargets < 2)
        return {QStringLiteral("从列表中挑选要写入 ") + productTitle + QStringLiteral(" 的固件。"), hint};
    return {QStringLiteral("先确认要写入的烧录目标，再从列表中挑选固件。"), hint};
}

QString embeddedNoFirmwareNotice(const EmbeddedFlashTarget *target, bool provided, bool local)
{
    // Without a target there is nothing to report yet, so the notice stays empty; this test also
    // guards the dereference at the end of the condition.
    if (!target || provided || local || !target->firmwares.isEmpty())
        return QString();
    return QStringLiteral("这块板卡没有随应用内置的固件：请使用本地固件文件，或在联网后从在线固件目录中选择。");
}

QString embeddedFirmwareSourceHeader(bool provided, bool local)
{
    // If both flags are set the workshop wins, in line with the firmware row of
    // embeddedFlashSummaryRows.
    if (provided)
        return QStringLiteral("创意工坊固件");
    if (local)
        return QStringLiteral("本地固件");
    return QStringLiteral("可用固件");
}

int embeddedTargetSegmentWidth(const QString &productId, const QStringList &supportedTargetTitles, double availableWidth)
{
    // The base is the widest a segment may get. It grows for the Arduino product and for titles of
    // eight or more UTF-16 units, so one long title widens all segments.
    double base = 116;
    if (productId == kArduino)
        base = 272;
    else if (std::any_of(supportedTargetTitles.begin(), supportedTargetTitles.end(),
                         [](const QString &title) { return title.size() >= 8; }))
        base = 210;
    // Counting at least one segment avoids a division by zero when there are no titles.
    const qsizetype count = std::max<qsizetype>(1, supportedTargetTitles.size());
    // Segments share the space equally but stay between 148 and the base. With a base of 272 and
    // three targets, 600 gives 200 each, while 300 would give 100 and is raised to 148. A base of
    // 116 is below 148, so std::min lowers the bottom limit to 116 as well; std::clamp requires
    // that it not exceed the top, and the width is then fixed at 116.
    const double width = std::clamp(availableWidth / double(count), std::min(base, 148.0), base);
    return int(std::floor(width));
}

std::optional<qint64> parseEmbeddedFlashOffset(const QString &text)
{
    // Lowering the case lets "0X1F" match the prefix test and satisfies the parser, which knows
    // only lower-case hex digits.
    const QString value = text.trimmed().toLower();
    if (value.isEmpty())
        return 0;
    // The prefix is cut off before parsing, so "0x1000" gives 4096 while "1000" without it is read
    // as decimal.
    if (value.startsWith(QStringLiteral("0x")))
        return parseSignedInteger(value.mid(2), 16);
    return parseSignedInteger(value, 10);
}

QList<EmbeddedFirmwarePtr> embeddedFirmwaresInDisplayOrder(const EmbeddedFlashTarget &target)
{
    // Sorts a copy; the target's own list keeps the catalog order.
    QList<EmbeddedFirmwarePtr> firmwares = target.firmwares;
    // After the first test both entries have an order or both lack one, so the dereferences are
    // guarded. Entries without an order compare as equal, and the stable sort leaves them in
    // place: orders 2, none, 1 come out as 1, 2, none. A plain sort could shuffle equal entries.
    std::stable_sort(firmwares.begin(), firmwares.end(), [](const EmbeddedFirmwarePtr &a, const EmbeddedFirmwarePtr &b) {
        if (a->displayOrder.has_value() != b->displayOrder.has_value())
            return a->displayOrder.has_value();
        return a->displayOrder.has_value() && *a->displayOrder < *b->displayOrder;
    });
    return firmwares;
}

QString embeddedFirmwareBadge(const EmbeddedFlashTarget &target)
{
    // A chip text that maps to no known family is still shown, in capitals, instead of leaving the
    // badge empty.
    const std::optional<EmbeddedChipFamily> family = target.chipFamily();
    return family ? embeddedChipFamilyLabel(*family) : target.chip.toUpper();
}

QString embeddedFirmwareCaption(const EmbeddedFlashTarget &target, const EmbeddedFirmware &firmware)
{
    return firmware.version ? target.title + QStringLiteral(" · ") + *firmware.version : target.title;
}

std::optional<QString> embeddedFirmwareSubtitle(const EmbeddedFirmware &firmware)
{
    // Notes made up of blanks count as missing. A segment without a size adds 0, so the total
    // covers known sizes only.
    const QString notes = firmware.notes.value_or(QString()).trimmed();
    qint64 total = 0;
    for (const EmbeddedFirmwareSegment &segment : firmware.segments)
        total += segment.size.value_or(0);
    // Stays empty for a total of 0, which drops the size from the subtitle. Otherwise one decimal
    // is shown and kilobytes are the smallest unit: 1536 bytes gives "1.5 KB" and 300 bytes "0.3
    // KB".
    QString size;
    if (total >= 1048576)
        size = QStringLiteral("固件文件大小 ") + QString::number(double(total) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    else if (total > 0)
        size = QStringLiteral("固件文件大小 ") + QString::number(double(total) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    if (!notes.isEmpty() && !size.isEmpty())
        return notes + QStringLiteral("（") + size + QStringLiteral("）");
    if (!notes.isEmpty())
        return notes;
    if (!size.isEmpty())
        return size;
    return std::nullopt;
}

QString embeddedPathBasename(const QString &path)
{
    // Taking the later of the two separators handles paths that mix them. With no separator both
    // searches give -1, so the cut starts at 0 and the whole text is returned; a path ending in a
    // separator gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// ---- Flash step --------------------------------------------------------------------

const QList<int> &embeddedEspTransferRates()
{
    // The order matters, because embeddedSpeedSegmentIndex returns positions in this list. Being
    // static, the list outlives the call and may be returned by reference.
    static const QList<int> rates = {115200, 460800, 921600};
    return rates;
}

int embeddedSpeedSegmentIndex(int baudRate)
{
    return int(embeddedEspTransferRates().indexOf(baudRate));
}

QString embeddedFixedBaudText(const std::optional<EmbeddedChipFamily> &chip, int baudRate)
{
    // With no chip known the sentence still needs a subject, so a general phrase for the current
    // chip stands in.
    const QString name = chip ? embeddedChipFamilyLabel(*chip) : QStringLiteral("当前芯片");
    return name + QStringLiteral(" 引导程序固定使用 ") + QString::number(baudRate)
        + QStringLiteral(" bps，OrvexDeck 会自动按协议配置。");
}

QList<EmbeddedSummaryRow> embeddedFlashSummaryRows(const EmbeddedFlashSnapshot &snapshot)
{
    const QString none = QStringLiteral("未选择");
    QList<EmbeddedSummaryRow> rows;
    rows.append({QStringLiteral("串口"), snapshot.port ? snapshot.port->displayName() : none});

    QString firmware;
    // The first source that is set names the firmware, even if a catalog selection is still
    // present in the snapshot. The offsets further down test the sources in the same order;
    // changing only one of the two would pair one firmware's name with another's offsets.
    if (snapshot.provided) {
        firmware = snapshot.provided->label + QStringLiteral(" · 创意工坊");
    } else if (snapshot.localPath) {
        firmware = embeddedPathBasename(*snapshot.localPath);
    } else {
        // Catalog parts are added as far as they are chosen. A target without firmware shows its
        // title alone, and the "未选择" text appears only when nothing was collected.
        QStringList parts;
        if (snapshot.target)
            parts << snapshot.target->title;
        if (snapshot.firmware) {
            parts << snapshot.firmware->name;
            if (snapshot.firmware->version)
                parts << *snapshot.firmware->version;
        }
        firmware = parts.join(QStringLiteral(" · "));
    }
    rows.append({QStringLiteral("固件"), firmware.isEmpty() ? none : firmware});
    rows.append({QStringLiteral("芯片"),
                 snapshot.effectiveChip ? embeddedChipFamilyLabel(*snapshot.effectiveChip) : QStringLiteral("未知")});
    rows.append({QStringLiteral("烧录速度"), QString::number(snapshot.baudRate) + QStringLiteral(" bps")});

    QList<qint64> offsets;
    // Firmware with several segments lists one offset for each, while a local file has the single
    // offset stored in the snapshot.
    if (snapshot.provided) {
        for (const EmbeddedFlashJobSegment &segment : snapshot.provided->segments)
            offsets << segment.offset;
    } else if (snapshot.localPath) {
        offsets << snapshot.localOffset;
    } else if (snapshot.firmware) {
        for (const EmbeddedFirmwareSegment &segment : snapshot.firmware->segments)
            offsets << segment.offset;
    } else {
        // A catalog source with no firmware chosen has no offsets, so the row is left out rather
        // than shown empty.
        return rows;
    }
    rows.append({QStringLiteral("烧录偏移"), hexOffsets(offsets)});
    return rows;
}

std::optional<EmbeddedKeyedText> embeddedFlashPreflight(const QString &productId, const QString &targetId)
{
    // Only Plinkar and Trevick have a separate text for the vision module; the Arduino and Zennic
    // branches ignore the target. The key stands for the product and not for the target, so both
    // Plinkar texts carry the same key, as do both Trevick ones.
    const bool vision = targetId == kVisionTarget;
    if (productId == kArduino)
        return EmbeddedKeyedText{QStringLiteral("arduino-expansion-flash-preflight"),
                                 QStringLiteral("Arduino 扩展板检查：所选型号与实物一致，外部电源已关闭，蓝牙模块已拔下，USB Type-B 连接稳定，Arduino IDE 和串口监视器已关闭。")};
    if (productId == kZennic)
        return EmbeddedKeyedText{QStringLiteral("zennic-flash-preflight"),
                                 QStringLiteral("Zennic 安全检查：电池开关保持 OFF，蓝牙模块已拔下，USB Type-B 连接稳定，Arduino IDE 和串口监视器已关闭。")};
    if (productId == kPlinkar)
        return EmbeddedKeyedText{QStringLiteral("plinkar-flash-preflight"),
                                 vision ? QStringLiteral("Plinkar 视觉模块检查：扩展板已通过 Type-C 连接，供电稳定且串口未被其他软件占用。")
                                        : QStringLiteral("Plinkar 主控检查：电池电源已关闭，蓝牙模块已拔下，USB Type-B 连接稳定且串口未被其他软件占用。")};
    if (isTrevick(productId))
        return EmbeddedKeyedText{QStringLiteral("trevick-flash-preflight"),
                                 vision ? QStringLiteral("Trevick 视觉模块检查：视觉扩展板已通过 Type-C 连接，供电稳定且串口未被其他软件占用。")
                                        : QStringLiteral("Trevick 主控检查：电池电源已关闭，蓝牙模块已拔下，USB Type-B 连接稳定且串口未被其他软件占用。")};
    return std::nullopt;
}

QString embeddedFlashWarning(const QString &productId, const QString &targetId)
{
    // The vision case must be tested before the Type-B one. Plinkar and Trevick also count as
    // Type-B products, so in the other order their vision module would get the warning about the
    // Type-B cable and battery box.
    const bool visionCapable = productId == kPlinkar || isTrevick(productId);
    if (visionCapable && targetId == kVisionTarget)
        return QStringLiteral("烧录过程中请勿断开视觉扩展板的 Type-C 连接或切断供电。");
    if (isTypeBProduct(productId))
        return QStringLiteral("烧录过程中请勿断开 Type-B 数据线，也不要打开电池盒电源。");
    return QStringLiteral("烧录过程中请勿断开 USB 连接或关闭设备电源。");
}

QList<EmbeddedGuidedStep> embeddedFlashGuidedSteps(const std::optional<FirmwareFlashStage> &stage,
                                                   const std::optional<FirmwareFlashStage> &lastActiveStage,
                                                   double progress)
{
    // Progress is a fraction of 1 and is rounded to a whole percentage: 0.456 shows as 46%. An
    // empty stage compares unequal to writing, so it needs no check of its own.
    QString writing = QStringLiteral("传输固件数据");
    if (stage == FirmwareFlashStage::writing)
        writing = QStringLiteral("传输固件数据（") + QString::number(qRound(progress * 100.0)) + QStringLiteral("%）");
    QList<EmbeddedGuidedStep> steps = {
        {QStringLiteral("准备固件"), QStringLiteral("读取并校验固件内容")},
        {QStringLiteral("连接芯片"), QStringLiteral("进入下载模式并识别芯片")},
        {QStringLiteral("擦除"), QStringLiteral("清除目标区域")},
        {QStringLiteral("写入"), writing},
        {QStringLiteral("收尾与重启"), QStringLiteral("完成协议收尾并启动设备")},
        {QStringLiteral("完成"), QStringLiteral("重启设备并完成")},
    };
    // With no stage yet the first step is shown as active.
    FirmwareFlashStage reference = stage.value_or(FirmwareFlashStage::preparing);
    // A failure does not tell how far the flash got, so the last active stage stands in for it. If
    // that is absent or is itself a failure, the steps fall back to the first one.
    if (reference == FirmwareFlashStage::failed) {
        reference = lastActiveStage.value_or(FirmwareFlashStage::preparing);
        if (reference == FirmwareFlashStage::failed)
            reference = FirmwareFlashStage::preparing;
    }
    // Steps before this index are complete, the one at it is active and later ones are pending.
    // Writing gives 3: steps 0 to 2 are complete, step 3 is active, and 4 and 5 wait. Completed
    // gives 6, which no index reaches, so all six are complete. Adding or moving a step means
    // changing finishedSteps too.
    const int finished = finishedSteps(reference);
    for (int k = 0; k < steps.size(); ++k) {
        steps[k].state = k < finished ? ProductGuidedStepState::Complete
                       : k == finished ? ProductGuidedStepState::Active
                                       : ProductGuidedStepState::Pending;
    }
    return steps;
}

QString embeddedFlashSuccessText(const QString &productId)
{
    // Only this product has its own checks after a flash, as its Bluetooth module was removed
    // beforehand and has to go back in.
    if (productId == kZennic)
        return QStringLiteral("先断开电源并重新安装蓝牙模块，再上电检查手掌回到中位、手指张开且 RGB 灯为白色。");
    return QStringLiteral("重启设备后新固件生效。");
}

QString embeddedFlashTroubleshooting(const QString &productId)
{
    // Plinkar has no branch here and gets the general advice at the end.
    if (productId == kArduino)
        return QStringLiteral("排查建议：确认选择了正确的扩展板型号、外部电源已关闭、蓝牙模块已拔下，并关闭 Arduino IDE 和串口监视器；重新插拔 Type-B 数据线后重试。");
    if (productId == kZennic)
        return QStringLiteral("排查建议：确认电池开关为 OFF、蓝牙模块已拔下、串口未被 Arduino IDE 或串口监视器占用；重新插拔 Type-B 数据线，重试时可在开始后按一下 RESET。");
    if (isTrevick(productId))
        return QStringLiteral("排查建议：主控烧录时确认电池开关为 OFF、蓝牙模块已拔下；视觉模块烧录时确认 Type-C 已连接且设备进入下载模式，并关闭其他串口软件后重试。");
    return QStringLiteral("排查建议：确认设备已开机、数据线支持传输、串口未被其他软件占用；部分主板需按住 BOOT 键上电才能进入烧录模式。");
}

QString embeddedFlashPrimaryLabel(const std::optional<FirmwareFlashStage> &stage)
{
    // No stage, a running flash and a failed one all give the start label.
    return stage == FirmwareFlashStage::completed ? QStringLiteral("再次烧录") : QStringLiteral("开始烧录");
}
