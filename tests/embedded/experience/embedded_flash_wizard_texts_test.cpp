// The flash wizard's texts and rules: per-product tables, the port subtitle, target
// segment widths, the typed offset, firmware subtitles and order, the guided steps and
// the summary rows.
#include "embedded/experience/flash/embedded_flash_wizard_texts.h"

#include "embedded/experience/embedded_boards_test_catalog.h"

#include <gtest/gtest.h>

namespace {

// Expected texts that more than one row of the connect table shares; texts used once are written
// in the row itself.
const char *const kTypeBHint = "请同时关闭 Arduino IDE、串口监视器和其他可能占用串口的软件。";
const char *const kGenericBody = "用 USB 数据线将设备连接到电脑，并打开设备电源开关，然后在下方列表中选择对应的串口。";
const char *const kTrevickBody =
    "烧录 Arduino UNO 主控时关闭电池电源、拔下蓝牙模块并连接 Type-B；烧录 ESP32-S3 视觉模块时连接视觉扩展板 Type-C。然后选择对应串口。";

// The literals hold UTF-8 bytes, so they are decoded explicitly. An empty literal gives an empty
// string, which the port table relies on to tell an empty name from a missing one.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Reduces the steps to their states so that a whole row of the table is compared at once, without
// titles and descriptions.
std::vector<ProductGuidedStepState::Value> statesOf(const QList<EmbeddedGuidedStep> &steps)
{
    std::vector<ProductGuidedStepState::Value> states;
    for (const EmbeddedGuidedStep &step : steps)
        states.push_back(step.state);
    return states;
}

} // namespace

// The id is matched exactly and with its case: "arduino" has its own text, while "Arduino" falls
// back to the generic one.
TEST(EmbeddedFlashWizardTexts, ConnectIntroByExactProductId)
{
    struct Case {
        const char *productId;
        bool driverHint;
        const char *body;
        const char *hint;
    };
    // The driver flag changes only the generic hint. zennic-uno sets it and still gets the Type-B
    // hint, whereas the devkit, which has no text of its own, is told to install the driver.
    const Case cases[] = {
        {"arduino", false,
         "确认实物扩展板型号与上一步选择一致，关闭外部电源并拔下蓝牙模块，再用 USB Type-B 数据线连接 Arduino UNO，然后选择新出现的串口。", kTypeBHint},
        {"zennic-uno", true,
         "先关闭电池盒电源并拔下蓝牙模块，再用 USB Type-B 数据线连接机械手掌，然后选择新出现的串口。烧录期间电池开关保持 OFF。", kTypeBHint},
        {"plinkar", false,
         "烧录 Arduino UNO 主控时关闭电池电源、拔下蓝牙模块并连接 Type-B；烧录 ESP32-S3 视觉模块时用扩展板 Type-C 串口连接电脑。然后选择对应串口。",
         kTypeBHint},
        {"trevick", false, kTrevickBody, kTypeBHint},
        {"trevick-ai", false, kTrevickBody, kTypeBHint},
        {"Arduino", false, kGenericBody, "若列表中未出现串口，请检查数据线是否支持数据传输。"},
        {"orvex-esp32-devkit", true, kGenericBody, "若列表中未出现串口，请先安装 CH34x 串口驱动，再点击刷新。"},
    };
    for (const Case &c : cases) {
        const EmbeddedStepIntroText intro = embeddedConnectIntro(u(c.productId), c.driverHint);
        EXPECT_EQ(intro.body, u(c.body)) << c.productId;
        EXPECT_EQ(intro.hint, u(c.hint)) << c.productId;
    }
}

// The first value present among product name, description and manufacturer is the label. The ids
// are added only when both are known, as four lower-case hex digits each, so 0x3 and 0x4 become
// 0003:0004. Ids without a label get the prefix USB, and a port with nothing known has no subtitle
// at all.
TEST(EmbeddedFlashWizardTexts, PortSubtitle)
{
    struct Case {
        std::optional<QString> productName, description, manufacturer;
        std::optional<int> vendorId, productId;
        std::optional<QString> subtitle;
    };
    const Case cases[] = {
        {{}, {}, {}, 0x1A86, 0x7523, u("USB 1a86:7523")},
        {u("USB Serial"), u("desc"), u("maker"), 0x1A86, 0x7523, u("USB Serial · 1a86:7523")},
        {{}, u("desc"), u("maker"), 0x303A, 0x1001, u("desc · 303a:1001")},
        {{}, {}, u("maker"), 0x3, 0x4, u("maker · 0003:0004")},
        {u(""), u("desc"), {}, 0x1A86, 0x7523, u(" · 1a86:7523")}, // an empty name still counts
        {{}, u("desc"), {}, 0x1A86, {}, u("desc")},
        {{}, {}, {}, {}, {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SerialPortInfo port;
        port.name = QStringLiteral("/dev/ttyUSB0");
        port.productName = c.productName;
        port.description = c.description;
        port.manufacturer = c.manufacturer;
        port.vendorId = c.vendorId;
        port.productId = c.productId;
        // The fallback text only serves the failure message; the comparison itself still tells
        // nullopt from an empty string.
        EXPECT_EQ(embeddedPortSubtitle(port), c.subtitle) << c.subtitle.value_or(u("(none)")).toStdString();
    }
}

// Two short titles on an ordinary board keep a fixed width whatever the space. For arduino, or
// when one title is long, the two segments share the space equally and the share is clamped: at
// least 148, at most 272 for arduino and 210 for long titles. So 400 gives 200, and 1000 gives
// 500, cut to 272.
TEST(EmbeddedFlashWizardTexts, TargetSegmentWidth)
{
    struct Case {
        const char *productId;
        QStringList titles;
        double available;
        int width;
    };
    const Case cases[] = {
        {"board", {"主控", "视觉"}, 2000, 116}, // short titles: always 116
        {"board", {"主控", "视觉"}, 100, 116},
        {"arduino", {"UNO", "Mega"}, 400, 200},
        {"arduino", {"UNO", "Mega"}, 200, 148}, // 100 clamped up, the row scrolls
        {"arduino", {"UNO", "Mega"}, 1000, 272},
        {"board", {"ESP32-S3 视觉", "主控"}, 1000, 210}, // a title of 8 characters or more
        {"board", {"ESP32-S3 视觉", "主控"}, 301, 150}, // floor of 150.5
        {"board", {"ESP32-S3 视觉", "主控"}, 100, 148},
    };
    for (const Case &c : cases)
        EXPECT_EQ(embeddedTargetSegmentWidth(u(c.productId), c.titles, c.available), c.width) << c.productId << " " << c.available;
}

// Blanks around the text are dropped and nothing left means offset 0, but a bare 0x is an error.
// The prefix selects hex in either case, and a sign is accepted even after it. Negative numbers
// come back as numbers, not as nullopt, so a result being present does not mean it is a usable
// offset.
TEST(EmbeddedFlashWizardTexts, TypedOffset)
{
    const std::pair<const char *, std::optional<qint64>> cases[] = {
        {"0x1000", 0x1000}, {"0X1000", 0x1000}, {"4096", 4096}, {"  0x1000 ", 0x1000}, {"", 0}, {"   ", 0},
        {"0x", std::nullopt}, {"0x10zz", std::nullopt}, {"abc", std::nullopt}, {"12.5", std::nullopt},
        {"-16", -16}, {"+16", 16}, {"0x-10", -16}, {"0xFFFFFF", 0xFFFFFF}, {"1 000", std::nullopt},
        {"０", std::nullopt}, // a full-width digit is not a number here
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(parseEmbeddedFlashOffset(u(text)), value) << text;
}

TEST(EmbeddedFlashWizardTexts, FirmwareSubtitleOrderBadgeAndCaption)
{
    // The firmwares differ in what they leave out: a has notes and sizes, b only a size, c
    // neither, d only notes. Only a and c have a displayOrder, and they stand in the opposite
    // order in the list.
    const EmbeddedProductPtr product = boardsProduct(R"({"id": "p", "title": "P", "targets": [
      {"id": "t", "title": "主控", "chip": "esp32s3", "firmwares": [
        {"id": "a", "name": "A", "notes": " 演示 ", "displayOrder": 5, "segments": [{"offset": 0, "path": "a", "size": 1048576}, {"offset": 65536, "path": "b", "size": 524288}]},
        {"id": "b", "name": "B", "segments": [{"offset": 0, "path": "a", "size": 512}]},
        {"id": "c", "name": "C", "version": "1.2", "displayOrder": 1, "segments": [{"offset": 0, "path": "a"}]},
        {"id": "d", "name": "D", "notes": "只有说明", "segments": [{"offset": 0, "path": "d"}]}]},
      {"id": "x", "title": "X", "chip": "rp2040", "firmwares": [{"id": "x", "name": "X", "segments": [{"offset": 0, "path": "x"}]}]}]})");
    // A reference into product, which has to stay alive as long as target and the lambda below are
    // used.
    const EmbeddedFlashTarget &target = *product->targets[0];
    const auto subtitle = [&](int i) { return embeddedFirmwareSubtitle(*target.firmwares[i]); };
    // The notes are trimmed and the segment sizes added up: 1048576 + 524288 = 1572864 bytes,
    // which is 1.5 MB. Firmware b has 512 bytes, shown as 0.5 KB. Without sizes the size part is
    // dropped, and without notes as well there is no subtitle.
    EXPECT_EQ(subtitle(0), std::optional<QString>(u("演示（固件文件大小 1.5 MB）")));
    EXPECT_EQ(subtitle(1), std::optional<QString>(u("固件文件大小 0.5 KB")));
    EXPECT_EQ(subtitle(2), std::nullopt);
    EXPECT_EQ(subtitle(3), std::optional<QString>(u("只有说明")));

    QStringList order;
    for (const EmbeddedFirmwarePtr &firmware : embeddedFirmwaresInDisplayOrder(target))
        order << firmware->id;
    // Lower displayOrder comes first, so c (1) precedes a (5). Firmwares without one follow in
    // catalog order, b before d.
    EXPECT_EQ(order, QStringList({u("c"), u("a"), u("b"), u("d")}));

    EXPECT_EQ(embeddedFirmwareBadge(target), u("ESP32-S3"));
    EXPECT_EQ(embeddedFirmwareBadge(*product->targets[1]), u("RP2040"));
    // The caption joins the target's title and the firmware's version; the firmware's name is not
    // part of it, and a missing version leaves no separator behind.
    EXPECT_EQ(embeddedFirmwareCaption(target, *target.firmwares[2]), u("主控 · 1.2"));
    EXPECT_EQ(embeddedFirmwareCaption(target, *target.firmwares[1]), u("主控"));
    // The product has an esp32s3 and an rp2040 target, and only one of them counts as supported.
    EXPECT_EQ(embeddedFlashSupportedTargets(*product).size(), 1);
    // The second argument is the number of targets: with more than one, the text first asks the
    // user to confirm the target. The last argument says whether there is a list to pick from; the
    // next test covers false.
    EXPECT_EQ(embeddedFirmwareStepIntro(u("Cam"), 1, true).body, u("从列表中挑选要写入 Cam 的固件。"));
    EXPECT_EQ(embeddedFirmwareStepIntro(u("Cam"), 2, true).body, u("先确认要写入的烧录目标，再从列表中挑选固件。"));
    EXPECT_EQ(embeddedFirmwareStepIntro(u("Cam"), 1, true).hint, u("除产品固件外，也可以使用创意工坊固件或本地固件文件。"));
    // Both kinds of slash separate folders, even mixed in one path.
    EXPECT_EQ(embeddedPathBasename(u("C:\\fw\\build/app.bin")), u("app.bin"));
    // The first flag wins when both are set, the same precedence the summary rows give to workshop
    // firmware over a local file.
    EXPECT_EQ(embeddedFirmwareSourceHeader(true, true), u("创意工坊固件"));
    EXPECT_EQ(embeddedFirmwareSourceHeader(false, true), u("本地固件"));
    EXPECT_EQ(embeddedFirmwareSourceHeader(false, false), u("可用固件"));
}

TEST(EmbeddedFlashWizardTexts, BoardWithoutCarriedFirmwareSaysWhereFirmwareComesFrom)
{
    // A target with an empty firmware list, against one below that carries a single firmware; the
    // notice depends on this difference.
    const EmbeddedProductPtr bare = boardsProduct(
        R"({"id": "k", "title": "K", "targets": [{"id": "t", "title": "T", "chip": "k210", "firmwares": []}]})");
    const EmbeddedProductPtr carried = boardsProduct(boardsProductJson(u("esp")));
    const QString notice = u("这块板卡没有随应用内置的固件：请使用本地固件文件，或在联网后从在线固件目录中选择。");
    struct Case {
        // A borrowed pointer: bare and carried own the targets and outlive the table. Null stands
        // for no target chosen.
        const EmbeddedFlashTarget *target;
        bool provided;
        bool local;
        QString expected;
    };
    // The notice appears only when a target is chosen, it carries no firmware and neither other
    // source is in use. Each row after the first breaks one of these conditions and expects an
    // empty text.
    const Case cases[] = {
        {bare->targets[0].get(), false, false, notice},
        {bare->targets[0].get(), false, true, QString()},
        {bare->targets[0].get(), true, false, QString()},
        {carried->targets[0].get(), false, false, QString()},
        {nullptr, false, false, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(embeddedNoFirmwareNotice(c.target, c.provided, c.local), c.expected) << c.provided << c.local;
    EXPECT_EQ(embeddedFlashSupportedTargets(*bare).size(), 1) << "a known chip is flashed from a local file";

    // No list to pick from: the intro speaks of the local file and the workshop.
    const EmbeddedStepIntroText intro = embeddedFirmwareStepIntro(u("K"), 1, false);
    EXPECT_EQ(intro.body, u("选择要写入 K 的本地固件文件。"));
    EXPECT_EQ(intro.hint, u("也可以在“创意工坊”中挑选适配这块板卡的固件直接烧录。"));
    EXPECT_EQ(embeddedFirmwareStepIntro(u("K"), 2, false).body, u("先确认要写入的烧录目标，再选择本地固件文件。"));
    // Neither text may mention a list (列表), because with no carried firmware the step has none to
    // show.
    for (const QString &text : {intro.body, intro.hint})
        EXPECT_FALSE(text.contains(u("列表"))) << text.toStdString();
}

TEST(EmbeddedFlashWizardTexts, GuidedStepStates)
{
    using S = ProductGuidedStepState::Value;
    // Short names keep each row of the table readable as the six steps from left to right.
    constexpr S C = ProductGuidedStepState::Complete, A = ProductGuidedStepState::Active, P = ProductGuidedStepState::Pending;
    struct Case {
        std::optional<FirmwareFlashStage> stage, last;
        std::vector<S> states;
    };
    // Steps before the current stage are complete, the current one is active and later ones are
    // pending. completed differs: its own step is complete too, so nothing stays active. failed
    // has no step of its own and takes its place from the last stage reached, or the first step if
    // none was.
    const Case cases[] = {
        {FirmwareFlashStage::preparing, FirmwareFlashStage::preparing, {A, P, P, P, P, P}},
        {FirmwareFlashStage::connecting, FirmwareFlashStage::connecting, {C, A, P, P, P, P}},
        {FirmwareFlashStage::erasing, FirmwareFlashStage::erasing, {C, C, A, P, P, P}},
        {FirmwareFlashStage::writing, FirmwareFlashStage::writing, {C, C, C, A, P, P}},
        {FirmwareFlashStage::verifying, FirmwareFlashStage::verifying, {C, C, C, C, A, P}},
        {FirmwareFlashStage::completed, FirmwareFlashStage::completed, {C, C, C, C, C, C}},
        {FirmwareFlashStage::failed, FirmwareFlashStage::writing, {C, C, C, A, P, P}}, // stays where it stopped
        {FirmwareFlashStage::failed, std::nullopt, {A, P, P, P, P, P}},
    };
    // The fallback stage is only there to print a number when a row fails.
    for (const Case &c : cases)
        EXPECT_EQ(statesOf(embeddedFlashGuidedSteps(c.stage, c.last, 0.0)), c.states) << int(c.stage.value_or(FirmwareFlashStage::failed));

    const QList<EmbeddedGuidedStep> writing = embeddedFlashGuidedSteps(FirmwareFlashStage::writing, FirmwareFlashStage::writing, 0.426);
    // 0.426 is rounded to 43%. The percentage belongs to the writing stage only: once verifying
    // has begun, the same step reads without it, even at progress 1.0.
    EXPECT_EQ(writing[3].description, u("传输固件数据（43%）"));
    EXPECT_EQ(embeddedFlashGuidedSteps(FirmwareFlashStage::verifying, {}, 1.0)[3].description, u("传输固件数据"));
    QStringList titles;
    for (const EmbeddedGuidedStep &step : writing)
        titles << step.title;
    EXPECT_EQ(titles, QStringList({u("准备固件"), u("连接芯片"), u("擦除"), u("写入"), u("收尾与重启"), u("完成")}));
}

TEST(EmbeddedFlashWizardTexts, SummaryRowsBySource)
{
    const EmbeddedProductPtr product = boardsProduct(R"({"id": "p", "title": "P", "targets": [
      {"id": "t", "title": "主控", "chip": "esp32", "firmwares": [
        {"id": "a", "name": "演示", "version": "2.0", "segments": [{"offset": 4096, "path": "a"}, {"offset": 65536, "path": "b"}]}]}]})");
    // One snapshot is filled in step by step, so every check below also sees the values set before
    // it. That is how the precedence between firmware sources is tested; reordering the blocks
    // would change what they prove.
    EmbeddedFlashSnapshot snapshot;
    snapshot.product = product;
    snapshot.target = product->targets[0];
    snapshot.effectiveChip = EmbeddedChipFamily::esp32;
    snapshot.baudRate = 230400;

    // Flattens each row to label=value, so that the order of the rows is compared along with their
    // contents.
    const auto rowsOf = [](const EmbeddedFlashSnapshot &s) {
        QStringList rows;
        for (const EmbeddedSummaryRow &row : embeddedFlashSummaryRows(s))
            rows << row.label + u("=") + row.value;
        return rows;
    };
    // Catalog source, nothing chosen yet: no offset row.
    EXPECT_EQ(rowsOf(snapshot), QStringList({u("串口=未选择"), u("固件=主控"), u("芯片=ESP32"), u("烧录速度=230400 bps")}));

    snapshot.firmware = product->targets[0]->firmwares[0];
    SerialPortInfo port;
    port.name = u("/dev/ttyUSB0");
    port.productName = u("CP2102");
    snapshot.port = port;
    // The offsets are the firmware's own segments in hex: 4096 is 0x1000 and 65536 is 0x10000. The
    // port row reuses the subtitle, here just the product name as no ids are set.
    EXPECT_EQ(rowsOf(snapshot), QStringList({u("串口=/dev/ttyUSB0 · CP2102"), u("固件=主控 · 演示 · 2.0"), u("芯片=ESP32"),
                                             u("烧录速度=230400 bps"), u("烧录偏移=0x1000、0x10000")}));

    snapshot.localPath = u("/home/me/fw/app.bin");
    snapshot.localOffset = 0x8000;
    // The catalog firmware is still set, yet the local file wins: the row shows its base name
    // without the folder, and its single offset replaces both catalog offsets.
    EXPECT_EQ(rowsOf(snapshot)[1], u("固件=app.bin"));
    EXPECT_EQ(rowsOf(snapshot)[4], u("烧录偏移=0x8000"));

    EmbeddedProvidedFirmware provided;
    provided.label = u("社区固件");
    provided.segments = {EmbeddedFlashJobSegment{0x0, QByteArray(1, 'a')}, EmbeddedFlashJobSegment{0x10000, QByteArray(1, 'b')}};
    // Workshop firmware wins over the local path, which is also still set; the offsets now come
    // from its two segments.
    snapshot.provided = provided;
    snapshot.effectiveChip.reset();
    EXPECT_EQ(rowsOf(snapshot)[1], u("固件=社区固件 · 创意工坊"));
    // The chip row follows effectiveChip alone. The target is still an esp32, but without an
    // effective chip the row says unknown.
    EXPECT_EQ(rowsOf(snapshot)[2], u("芯片=未知"));
    EXPECT_EQ(rowsOf(snapshot)[4], u("烧录偏移=0x0、0x10000"));
}

TEST(EmbeddedFlashWizardTexts, SpeedRow)
{
    // The row offers three speeds, and the index is the position among them. A speed outside them,
    // such as 230400, gives -1, so no segment is marked.
    EXPECT_EQ(embeddedSpeedSegmentIndex(115200), 0);
    EXPECT_EQ(embeddedSpeedSegmentIndex(460800), 1);
    EXPECT_EQ(embeddedSpeedSegmentIndex(921600), 2);
    EXPECT_EQ(embeddedSpeedSegmentIndex(230400), -1);
    // The speed is written as passed in, and a missing chip is replaced by a general phrase for
    // the current chip.
    EXPECT_EQ(embeddedFixedBaudText(EmbeddedChipFamily::stm32, 115200), u("STM32 引导程序固定使用 115200 bps，OrvexDeck 会自动按协议配置。"));
    EXPECT_EQ(embeddedFixedBaudText(std::nullopt, 460800), u("当前芯片 引导程序固定使用 460800 bps，OrvexDeck 会自动按协议配置。"));
}

TEST(EmbeddedFlashWizardTexts, PreflightWarningResultAndTroubleshootingByProduct)
{
    struct Case {
        const char *productId;
        const char *targetId;
        const char *preflightKey; // null: no preflight row
        // Null exactly when preflightKey is, and read only when a preflight is expected.
        const char *preflightStart;
        const char *warning;
        const char *troubleshootingStart;
    };
    const char *typeB = "烧录过程中请勿断开 Type-B 数据线，也不要打开电池盒电源。";
    const char *typeC = "烧录过程中请勿断开视觉扩展板的 Type-C 连接或切断供电。";
    const char *usb = "烧录过程中请勿断开 USB 连接或关闭设备电源。";
    const char *generic = "排查建议：确认设备已开机";
    // The target id matters only for some products: plinkar and trevick switch between the Type-C
    // text for vision and the Type-B text for main, while arduino keeps Type-B even for vision.
    // Ids match with their case, so "Trevick" gets the generic texts and no preflight row.
    const Case cases[] = {
        {"arduino", "vision", "arduino-expansion-flash-preflight", "Arduino 扩展板检查：", typeB, "排查建议：确认选择了正确的扩展板型号"},
        {"zennic-uno", "main", "zennic-flash-preflight", "Zennic 安全检查：", typeB, "排查建议：确认电池开关为 OFF、蓝牙模块已拔下、串口未被"},
        {"plinkar", "vision", "plinkar-flash-preflight", "Plinkar 视觉模块检查：", typeC, generic},
        {"plinkar", "main", "plinkar-flash-preflight", "Plinkar 主控检查：", typeB, generic},
        {"trevick", "vision", "trevick-flash-preflight", "Trevick 视觉模块检查：", typeC, "排查建议：主控烧录时确认电池开关为 OFF"},
        {"trevick-ai", "main", "trevick-flash-preflight", "Trevick 主控检查：", typeB, "排查建议：主控烧录时确认电池开关为 OFF"},
        {"orvex-esp32s3-cam", "vision", nullptr, nullptr, usb, generic},
        {"Trevick", "vision", nullptr, nullptr, usb, generic},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.productId) + "/" + c.targetId);
        const std::optional<EmbeddedKeyedText> preflight = embeddedFlashPreflight(u(c.productId), u(c.targetId));
        if (c.preflightKey) {
            // Fatal, because the next lines dereference the optional.
            ASSERT_TRUE(preflight.has_value());
            EXPECT_EQ(preflight->key, u(c.preflightKey));
            EXPECT_TRUE(preflight->text.startsWith(u(c.preflightStart))) << preflight->text.toStdString();
        } else {
            EXPECT_FALSE(preflight.has_value());
        }
        EXPECT_EQ(embeddedFlashWarning(u(c.productId), u(c.targetId)), u(c.warning));
        EXPECT_TRUE(embeddedFlashTroubleshooting(u(c.productId)).startsWith(u(c.troubleshootingStart)));
    }
    // The table compares only beginnings; here one text is checked in full.
    EXPECT_EQ(embeddedFlashPreflight(u("plinkar"), u("vision"))->text,
              u("Plinkar 视觉模块检查：扩展板已通过 Type-C 连接，供电稳定且串口未被其他软件占用。"));
    EXPECT_EQ(embeddedFlashSuccessText(u("zennic-uno")), u("先断开电源并重新安装蓝牙模块，再上电检查手掌回到中位、手指张开且 RGB 灯为白色。"));
    EXPECT_EQ(embeddedFlashSuccessText(u("arduino")), u("重启设备后新固件生效。"));
    // Only a completed flash offers to flash again; after a failure, or before any flash, the
    // label is the plain start text.
    EXPECT_EQ(embeddedFlashPrimaryLabel(FirmwareFlashStage::completed), u("再次烧录"));
    EXPECT_EQ(embeddedFlashPrimaryLabel(FirmwareFlashStage::failed), u("开始烧录"));
    EXPECT_EQ(embeddedFlashPrimaryLabel(std::nullopt), u("开始烧录"));
}
