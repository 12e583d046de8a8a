// The picker's search, series filter and category order, the firmware icon rule, the
// flash status card's texts and the workbench's sections.
#include "embedded/catalog/directory_embedded_catalog_source.h"
#include "embedded/experience/embedded_product_value.h"
#include "embedded/experience/flash/embedded_flash_status_texts.h"
#include "embedded/experience/gallery/embedded_firmware_icon.h"
#include "embedded/experience/picker/embedded_product_index.h"
#include "embedded/experience/workbench/embedded_workspace_section.h"

#include "embedded/experience/embedded_boards_test_catalog.h"
#include "support/await_task.h"

#include <QImageReader>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Keeps the groups in the order the index returned them, so comparing the result checks the order
// as well as the titles.
QStringList titlesOf(const QList<EmbeddedSeriesGroup> &groups)
{
    QStringList titles;
    for (const EmbeddedSeriesGroup &group : groups)
        titles << group.title;
    return titles;
}

// Returns the products in the order they stand in the group, which lets a test tell catalog order
// from a sorted one.
QStringList idsOf(const EmbeddedSeriesGroup &group)
{
    QStringList ids;
    for (const EmbeddedProductPtr &product : group.products)
        ids << product->id;
    return ids;
}

// Two series; categories out of order, padded, unknown and missing.
EmbeddedCatalogPtr groupingCatalog()
{
    // The esp32 series holds six products and stm32 two; the series filter test counts on those
    // numbers, so a product added here changes its table. "none" is built without a category, and
    // "blank" has one made of spaces. The category of "arm" equals that of "arm2" only once its
    // padding is trimmed.
    const QByteArray document = "{\"series\": [{\"id\": \"esp32\", \"title\": \"ESP32\", \"products\": ["
        + boardsProductJson("kit", "教学套件") + "," + boardsProductJson("none") + ","
        + boardsProductJson("arm", "  机械臂 ") + "," + boardsProductJson("zeta", "Zeta 系列") + ","
        + boardsProductJson("blank", "   ") + "," + boardsProductJson("dev", "开发板与扩展板") + "]},"
        + "{\"id\": \"stm32\", \"title\": \"STM32\", \"products\": [" + boardsProductJson("arm2", "机械臂", "stm32")
        + "," + boardsProductJson("alpha", "Alpha 系列", "stm32") + "]}]}";
    return EmbeddedCatalog::parse(document);
}

} // namespace

// Checks the headings of the picker with no filter in force, then the members of the two groups
// that need merging: the padded category and the catch-all at the end.
TEST(EmbeddedProductPicker, GroupsByCategoryInTheFixedOrderThenTextOrderWithOtherLast)
{
    const EmbeddedProductIndex index(groupingCatalog());
    // The first argument is the series and the second the search; an empty string in either place
    // leaves that filter off.
    const QList<EmbeddedSeriesGroup> groups = index.groups(QString(), QString());
    // The catalog lists the teaching kits first and the development boards last in their series,
    // so the first three titles prove the fixed order. The other two named categories follow by
    // text: Alpha comes before Zeta although Zeta is read first.
    EXPECT_EQ(titlesOf(groups),
              QStringList({QStringLiteral("开发板与扩展板"), QStringLiteral("机械臂"), QStringLiteral("教学套件"),
                           QStringLiteral("Alpha 系列"), QStringLiteral("Zeta 系列"), QStringLiteral("其他")}));
    // A padded category joins its group; products keep catalog order across series.
    EXPECT_EQ(idsOf(groups[1]), QStringList({QStringLiteral("arm"), QStringLiteral("arm2")}));
    // The id is made from the trimmed title. The first member's category is padded, so using the
    // raw text would put blanks in the id.
    EXPECT_EQ(groups[1].id, QStringLiteral("category-机械臂"));
    // A category of blanks counts as no category: "blank" lands beside "none" in the last group
    // instead of opening a group with an empty title.
    EXPECT_EQ(idsOf(groups.last()), QStringList({QStringLiteral("none"), QStringLiteral("blank")}));
}

TEST(EmbeddedProductPicker, SeriesFilterTable)
{
    // One index answers every case below, so a filter call must leave nothing behind that changes
    // the next result.
    const EmbeddedProductIndex index(groupingCatalog());
    // The index returns category groups even when filtered by series, so the products are summed
    // over the groups. For "esp32" the six products are spread over five groups.
    const auto productCount = [&](const QString &seriesId) {
        int count = 0;
        for (const EmbeddedSeriesGroup &group : index.groups(seriesId, QString()))
            count += int(group.products.size());
        return count;
    };
    struct Case {
        const char *seriesId;
        int products;
    };
    // Three outcomes are kept apart: a known series with products, a known series this catalog
    // lacks, which gives 0, and an id the filter does not know, which is ignored and gives all 6 +
    // 2 = 8.
    const Case cases[] = {
        {"esp32", 6},   // only its own series
        {"stm32", 2},
        {"arduino", 0}, // in the table, absent from this catalog: nothing, even unsearched
        {"k12", 0},
        {"vision-modules", 0},
        {"jetson", 8},  // not in the table: every series
        {"", 8},
    };
    for (const Case &c : cases)
        EXPECT_EQ(productCount(QString::fromUtf8(c.seriesId)), c.products) << c.seriesId;
}

TEST(EmbeddedProductPicker, SearchIsCaseBlindOverIdsTitlesGenerationsAndTargets)
{
    // The two targets have different chips, written in different case, so a search that looked
    // only at the first target or compared case would fail. The query "cam-s3 vision" runs from
    // the id into the title.
    const EmbeddedProductPtr product = boardsProduct(R"({"id": "cam-s3", "title": "Vision Cam", "subtitle": "视觉模块",
      "generation": "第二代", "targets": [
        {"id": "vision", "title": "视觉主控", "chip": "ESP32S3", "firmwares": []},
        {"id": "base", "title": "Base", "chip": "rp2040", "firmwares": []}]})");
    struct Case {
        const char *typed;
        bool matches;
    };
    const Case cases[] = {
        {"  ESP32S3  ", true}, // a target's chip, spaces and case ignored
        {"vision cam", true},  // title
        {"视觉模块", true},    // subtitle
        {"第二代", true},      // generation
        {"视觉主控", true},    // target title
        {"rp2040", true},      // a second target's chip
        {"cam-s3 vision", true}, // words joined with single spaces
        {"stm32", false},
        {"", true},
    };
    for (const Case &c : cases) {
        // The typed text is normalized before matching, as the matcher takes a query that is
        // already trimmed and in lower case. "  ESP32S3  " becomes "esp32s3" and is then found in
        // the first target's chip.
        const QString query = normalizedEmbeddedProductQuery(QString::fromUtf8(c.typed));
        EXPECT_EQ(embeddedProductMatchesQuery(*product, query), c.matches) << c.typed;
    }
    EXPECT_EQ(normalizedEmbeddedProductQuery(QStringLiteral("  ESP32S3 ")), QStringLiteral("esp32s3"));
}

TEST(EmbeddedProductPicker, SearchFiltersGroupsAndDropsEmptyOnes)
{
    const EmbeddedProductIndex index(groupingCatalog());
    // Only "arm" and "arm2" match, and they share one category, so a single group is left and the
    // other five titles vanish rather than staying as empty headings.
    const QList<EmbeddedSeriesGroup> groups = index.groups(QString(), QStringLiteral("arm"));
    ASSERT_EQ(titlesOf(groups), QStringList({QStringLiteral("机械臂")}));
    // Series and search apply together: a product must pass both. When none does, the list of
    // groups itself is empty.
    EXPECT_TRUE(index.groups(QStringLiteral("esp32"), QStringLiteral("stm32")).isEmpty());
}

TEST(EmbeddedProductPicker, CardsOfProductsWithoutAKnownChipAreDisabled)
{
    struct Case {
        QByteArray json;
        bool enabled;
    };
    // The chip alone decides: rp2040 disables the card although a search can still find such a
    // product, while an empty firmware list on a known chip leaves the card enabled.
    const Case cases[] = {
        {boardsProductJson("ok"), true},
        {boardsProductJson("unknown-chip", {}, QStringLiteral("rp2040")), false},
        // No carried firmware: a local file or the online catalog's firmware is flashed.
        {R"({"id": "no-firmware", "title": "T", "targets": [{"id": "t", "title": "T", "chip": "esp32", "firmwares": []}]})", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EmbeddedProductValue(boardsProduct(c.json)).flashSupported(), c.enabled) << c.json.constData();
}

TEST(EmbeddedProductPicker, PresentationOfABoardProduct)
{
    // The identifier and the card key both derive from the product id: "arduino" gives
    // "EMBEDDED_ARDUINO" in upper case, and the key keeps the id as it is after its prefix.
    const QVariantMap arduino = EmbeddedProductValue(boardsProduct(boardsProductJson(QStringLiteral("arduino")))).presentation();
    EXPECT_EQ(arduino.value("identifier").toString(), QStringLiteral("EMBEDDED_ARDUINO"));
    EXPECT_EQ(arduino.value("cardKey").toString(), QStringLiteral("embedded-sidebar-product-arduino"));
    EXPECT_EQ(arduino.value("displayName").toString(), QStringLiteral("arduino board"));
    EXPECT_EQ(arduino.value("imageAsset").toString(), QStringLiteral("assets/embedded/pictures/board.svg"))
        << "no image of its own: a board picture, not the robot icon";
    EXPECT_EQ(arduino.value("imageScale").toDouble(), 1.0);

    QByteArray pictured = boardsProductJson(QStringLiteral("pictured"));
    // The replacement depends on the exact spelling and spacing of the title in the helper's JSON.
    // QByteArray::replace does nothing when the text is not found, so a change in the helper would
    // leave the product without an image and fail the check below.
    pictured.replace("\"title\": \"pictured board\"", "\"title\": \"P\", \"image\": \"https://cdn.example/p.png\"");
    EXPECT_EQ(EmbeddedProductValue(boardsProduct(pictured)).presentation().value("imageAsset").toString(),
              QStringLiteral("https://cdn.example/p.png"));
}

// Every product of the catalog the application carries has a picture of its own, and
// each one is there among the application's assets.
TEST(EmbeddedProductPicker, BuiltInBoardsHaveTheirOwnPictures)
{
    // The temporary source lives until the end of this full expression, so it is still there while
    // the load is awaited.
    const EmbeddedCatalogPtr catalog = awaitTask(DirectoryEmbeddedCatalogSource().loadCatalog());
    ASSERT_TRUE(catalog);
    // With an empty catalog the loop would check nothing, and the final comparison would hold as 0
    // == 0.
    ASSERT_FALSE(catalog->allProducts().isEmpty());
    QSet<QString> pictures;
    for (const EmbeddedProductPtr &product : catalog->allProducts()) {
        // Must stop the test rather than only record a failure, because the optional is
        // dereferenced just below.
        ASSERT_TRUE(product->image.has_value()) << product->id.toStdString();
        // The catalog stores picture paths relative to the application's resource prefix, so the
        // prefix is added before the picture is opened.
        const QString asset = QStringLiteral(":/OrvexDeck/") + *product->image;
        QImageReader reader(asset);
        // Needs both the resource and a Qt image plugin for its format; a missing plugin fails
        // here just as a missing file does.
        EXPECT_TRUE(reader.canRead()) << asset.toStdString();
        EXPECT_GT(reader.size().width(), 0) << asset.toStdString();
        pictures.insert(*product->image);
    }
    // The set drops repeated paths, so two boards sharing a picture make it smaller than the
    // product list.
    EXPECT_EQ(pictures.size(), catalog->allProducts().size()) << "one picture per board";
    // The fallback picture is used by no product in the loop, since each of them has its own, so
    // it is checked separately.
    EXPECT_TRUE(QImageReader(QStringLiteral(":/OrvexDeck/") + QString::fromLatin1(kEmbeddedBoardPicture)).canRead());
}

TEST(EmbeddedFirmwareIcon, FirstMatchingKeywordGroupDecides)
{
    struct Case {
        const char *text;
        EmbeddedFirmwarePurpose purpose;
    };
    // Several texts hold keywords of two groups, and the earlier group wins whatever the word
    // order: "小车 视觉" names the car first yet gives the camera. Moving a group in the rule
    // therefore changes results even if its keywords stay the same. The trailing blanks matter
    // too, as the two "Robot AI" rows show.
    const Case cases[] = {
        {"ESP32 视觉识别 ", EmbeddedFirmwarePurpose::camera},
        {"AI 语音助手 ", EmbeddedFirmwarePurpose::largeModel}, // group 5 before group 6
        {"WiFi 配网 ", EmbeddedFirmwarePurpose::networkSetup},
        {"Scratch 编程 ", EmbeddedFirmwarePurpose::code},
        {"出厂固件 ", EmbeddedFirmwarePurpose::chip},
        {"人脸 ", EmbeddedFirmwarePurpose::face},
        {"COLOR sorter ", EmbeddedFirmwarePurpose::colour},
        {"巡线 ", EmbeddedFirmwarePurpose::lineFollowing},
        {"Online card ", EmbeddedFirmwarePurpose::lineFollowing}, // "line" inside "online" wins over "car"
        {"Game card ", EmbeddedFirmwarePurpose::car},             // "car" inside "card"
        // "mic" inside these words is no microphone.
        {"MicroPython 固件 micro:bit 的 MicroPython 运行环境", EmbeddedFirmwarePurpose::code},
        {"microbit 示例 ", EmbeddedFirmwarePurpose::chip},
        {"Microphone 录音 ", EmbeddedFirmwarePurpose::voice},
        {"MicroPython mic 拾音 ", EmbeddedFirmwarePurpose::voice},
        {"Robot AI ", EmbeddedFirmwarePurpose::largeModel},        // a name ending in AI, empty notes
        {"Robot AI", EmbeddedFirmwarePurpose::chip},               // no blank after AI
        {"小车 视觉", EmbeddedFirmwarePurpose::camera},
    };
    for (const Case &c : cases)
        EXPECT_EQ(embeddedFirmwarePurpose(QString::fromUtf8(c.text)), c.purpose) << c.text;
    EXPECT_EQ(embeddedFirmwareIcon(QStringLiteral("出厂固件 ")), EmbeddedIcons::chip);
    QSet<int> icons;
    // Walks the enum by number, which needs its values to run from 0 without gaps and chip to stay
    // last; a purpose added after chip would go unchecked.
    for (int purpose = 0; purpose <= int(EmbeddedFirmwarePurpose::chip); ++purpose)
        icons.insert(embeddedFirmwarePurposeIcon(EmbeddedFirmwarePurpose(purpose)));
    EXPECT_EQ(icons.size(), 10) << "each group has an icon of its own";
}

TEST(EmbeddedFlashStatusCard, ByteCounts)
{
    // The unit is chosen from the raw count before rounding, so 1048575 stays in KB and rounds up
    // to "1024 KB". Kilobytes round to the nearest whole number: 1535 / 1024 is just under 1.5 and
    // gives 1, while 1536 gives 2. Megabytes keep two decimals: 3407872 / 1048576 = 3.25.
    const std::pair<qint64, const char *> cases[] = {
        {0, "0 B"}, {512, "512 B"}, {1023, "1023 B"}, {1024, "1 KB"}, {1535, "1 KB"}, {1536, "2 KB"},
        {10240, "10 KB"}, {1048575, "1024 KB"}, {1048576, "1.00 MB"}, {3407872, "3.25 MB"},
    };
    for (const auto &[count, text] : cases)
        EXPECT_EQ(embeddedFlashByteCount(count), QString::fromUtf8(text)) << count;
}

TEST(EmbeddedFlashStatusCard, HeaderTakesTheFirstCaseThatHolds)
{
    struct Case {
        bool failed, completed, flashing;
        const char *title;
    };
    // The flags may overlap, so their order of precedence is the rule: failed beats completed, and
    // completed beats flashing. The row with all three set and the one with the last two set pin
    // this down.
    const Case cases[] = {
        {true, true, true, "烧录失败"},
        {true, false, false, "烧录失败"},
        {false, true, true, "烧录完成"},
        {false, false, true, "正在烧录"},
        {false, false, false, "准备烧录"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(embeddedFlashCardTitle(embeddedFlashCardState(c.failed, c.completed, c.flashing)), QString::fromUtf8(c.title));
}

TEST(EmbeddedFlashStatusCard, StageLabels)
{
    // The stage is optional: without one the label is empty text, not a placeholder.
    const std::pair<std::optional<FirmwareFlashStage>, const char *> cases[] = {
        {FirmwareFlashStage::preparing, "读取固件…"}, {FirmwareFlashStage::connecting, "连接开发板…"},
        {FirmwareFlashStage::erasing, "擦除…"},       {FirmwareFlashStage::writing, "写入…"},
        {FirmwareFlashStage::verifying, "收尾并重启…"}, {FirmwareFlashStage::completed, "完成"},
        {FirmwareFlashStage::failed, "失败"},         {std::nullopt, ""},
    };
    for (const auto &[stage, text] : cases)
        EXPECT_EQ(embeddedFlashStageLabel(stage), QString::fromUtf8(text));
}

TEST(EmbeddedFlashStatusCard, SegmentRowsAndClosingLine)
{
    EmbeddedProvidedFirmware firmware;
    firmware.label = QStringLiteral("OrvexCode AI 构建");
    firmware.chip = EmbeddedChipFamily::esp32s3;
    firmware.segments = {EmbeddedFlashJobSegment{0x0, QByteArray(4096, 'a')},
                         EmbeddedFlashJobSegment{0x10000, QByteArray(1048576, 'b')}};
    const QList<EmbeddedFlashSegmentRow> rows = embeddedFlashSegmentRows(firmware);
    // The rows are indexed next, so a wrong count has to end the test here.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].offset, QStringLiteral("0x0"));
    EXPECT_EQ(rows[0].size, QStringLiteral("4 KB"));
    EXPECT_EQ(rows[1].offset, QStringLiteral("0x10000"));
    EXPECT_EQ(rows[1].size, QStringLiteral("1.00 MB"));
    // The total is 1,052,672 bytes: still "1.00 MB" at two decimals.
    EXPECT_EQ(embeddedFlashSegmentsSummary(firmware), QStringLiteral("2 段 · 共 1.00 MB · ESP32-S3"));
    // Letters in the offset come out in lower case and without padding zeros. The rows are worked
    // out again from the segments on each call, so replacing the list is enough.
    firmware.segments = {EmbeddedFlashJobSegment{0xABCDEF, QByteArray(10, 'c')}};
    EXPECT_EQ(embeddedFlashSegmentRows(firmware)[0].offset, QStringLiteral("0xabcdef"));
}

TEST(EmbeddedWorkbenchSections, ShownSectionsFollowTheProduct)
{
    // Passing every section as hosted leaves the product as the only thing that can hide one. A
    // QSet has no order of its own, so the order expected below comes from
    // embeddedWorkspaceSections.
    const QSet<EmbeddedWorkspaceSection> all = {EmbeddedWorkspaceSection::overview, EmbeddedWorkspaceSection::flash,
                                                EmbeddedWorkspaceSection::agent, EmbeddedWorkspaceSection::workshop};
    const QByteArray package = R"("sourcePackages": [{"id": "p", "name": "P", "url": "https://example.invalid/p.zip",
      "sha256": "0000000000000000000000000000000000000000000000000000000000000000", "toolchain": "idf", "board": "b", "size": 1024}])";
    struct Case {
        QByteArray json;
        QStringList names;
    };
    const QByteArray target = R"("targets": [{"id": "t", "title": "T", "chip": "esp32", "firmwares": []}])";
    // The four rows cover each mix of overview and source packages: the overview section needs the
    // first, the agent section the second, while flash and workshop appear in all four, even with
    // no firmware listed.
    const Case cases[] = {
        {R"({"id": "a", "title": "A", )" + target + "}", {"flash", "workshop"}},
        {R"({"id": "a", "title": "A", "overview": {"summary": "s"}, )" + target + "}", {"overview", "flash", "workshop"}},
        {R"({"id": "a", "title": "A", )" + target + ", " + package + "}", {"flash", "agent", "workshop"}},
        {R"({"id": "a", "title": "A", "overview": {"summary": "s"}, )" + target + ", " + package + "}",
         {"overview", "flash", "agent", "workshop"}},
    };
    for (const Case &c : cases) {
        QStringList names;
        for (const EmbeddedWorkspaceSection section : embeddedWorkspaceSections(*boardsProduct(c.json), all))
            names << embeddedWorkspaceSectionName(section);
        EXPECT_EQ(names, c.names) << c.json.constData();
    }
    // Every section is hosted, the code agent's included.
    QStringList hosted;
    // Uses the last row by its index because that product has both an overview and a package, so
    // only the application's hosted set could remove a section. Reordering the table would break
    // this check.
    for (const EmbeddedWorkspaceSection section : embeddedWorkspaceSections(*boardsProduct(cases[3].json), hostedEmbeddedWorkspaceSections()))
        hosted << embeddedWorkspaceSectionTitle(section);
    EXPECT_EQ(hosted, QStringList({QStringLiteral("设备概览"), QStringLiteral("固件烧录"), QStringLiteral("OrvexCode AI"),
                                   QStringLiteral("创意工坊")}));
}
