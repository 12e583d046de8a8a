// The workshop gallery: what it shows (scope, query, sorts, grid, texts, covers) and
// what it does (loading, optimistic likes, deleting, a publication heading the list).
#include "embedded/experience/workshop/workshop_cover_image_item.h"
#include "embedded/experience/workshop/workshop_gallery_rules.h"

#include "embedded/experience/workshop/workshop_screens_test_support.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

// Builds an entry without any service. Ages count back from a fixed noon in UTC, so a larger
// ageDays means older and the order does not depend on the day of the run. Name and description
// both end in the id, which the query cases rely on.
WorkshopFirmware firmware(const QString &id, const QString &chip, QStringList productIds, int ageDays, qint64 downloads = 0,
                          qint64 likes = 0)
{
    WorkshopFirmware entry;
    entry.id = id;
    entry.name = QStringLiteral("Name ") + id;
    entry.description = QStringLiteral("desc ") + id;
    entry.username = QStringLiteral("ada");
    entry.chip = chip;
    entry.productIds = std::move(productIds);
    entry.createdAt = QDateTime(QDate(2025, 3, 20), QTime(12, 0), Qt::UTC).addDays(-ageDays);
    entry.downloads = downloads;
    entry.likes = likes;
    return entry;
}

// Keeps the order of the list, so comparing ids checks the sorting along with the filtering.
QStringList idsOf(const QList<WorkshopFirmware> &list)
{
    QStringList ids;
    for (const WorkshopFirmware &entry : list)
        ids.append(entry.id);
    return ids;
}

// Left half red, right half blue.
QByteArray halvesJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The temporary painter is destroyed at the end of this statement, which finishes the drawing
    // before the image is saved. The subtraction gives the blue half the spare column of an odd
    // width: 5 becomes 2 red and 3 blue.
    QPainter(&image).fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG loses some colour accuracy even at quality 90, so tests on these pictures compare
    // against a threshold, not exact colours.
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class WorkshopGallery : public WorkshopScreensTest {};

} // namespace

TEST(WorkshopGalleryRules, ScopeQueryAndSortsDecideTheVisibleList)
{
    const EmbeddedProductPtr devkit = boardsProduct(boardsProductJson(QStringLiteral("devkit")));
    // The values are chosen to force ties: "mine" and "other" share 10 downloads, "other" and
    // "legacy" share 5 likes. "legacy" names no product and writes its chip in capitals, yet must
    // still count as fitting the board.
    const QList<WorkshopFirmware> list = {
        firmware(QStringLiteral("mine"), QStringLiteral("esp32"), {QStringLiteral("devkit")}, 3, 10, 1),
        firmware(QStringLiteral("other"), QStringLiteral("esp32"), {QStringLiteral("otherkit")}, 2, 10, 5),
        firmware(QStringLiteral("legacy"), QStringLiteral("ESP32"), {}, 1, 2, 5),
        firmware(QStringLiteral("stm"), QStringLiteral("stm32"), {}, 0, 99, 0),
    };
    struct Case {
        const char *what;
        WorkshopScope scope;
        QString query;
        WorkshopSort sort;
        QStringList ids;
    };
    // By downloads, "stm" leads with 99, then "other" comes before "mine" at 10 each because it is
    // a day newer, and "legacy" is last with 2. By likes, "legacy" beats "other" at 5 each for the
    // same reason. The query "other desc" matches just when name and description are searched as
    // one text joined by a blank: "Name other desc other".
    const QList<Case> cases = {
        {"defaults hide another product's and another chip's", WorkshopScope::thisProduct, {}, WorkshopSort::newest,
         {QStringLiteral("legacy"), QStringLiteral("mine")}},
        {"all, newest first", WorkshopScope::all, {}, WorkshopSort::newest,
         {QStringLiteral("stm"), QStringLiteral("legacy"), QStringLiteral("other"), QStringLiteral("mine")}},
        {"downloads, ties newest first", WorkshopScope::all, {}, WorkshopSort::downloads,
         {QStringLiteral("stm"), QStringLiteral("other"), QStringLiteral("mine"), QStringLiteral("legacy")}},
        {"likes, ties newest first", WorkshopScope::all, {}, WorkshopSort::likes,
         {QStringLiteral("legacy"), QStringLiteral("other"), QStringLiteral("mine"), QStringLiteral("stm")}},
        {"a query across the end of the name and the start of the description", WorkshopScope::all,
         QStringLiteral("other desc"), WorkshopSort::newest, {QStringLiteral("other")}},
        {"the chip is searched too", WorkshopScope::all, QStringLiteral("stm32"), WorkshopSort::newest, {QStringLiteral("stm")}},
        {"no matches", WorkshopScope::thisProduct, QStringLiteral("nothing"), WorkshopSort::newest, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(idsOf(visibleWorkshopFirmwares(list, *devkit, c.scope, c.query, c.sort)), c.ids) << c.what;
}

TEST(WorkshopGalleryRules, GridColumnsAndCardSizes)
{
    struct Case {
        double width;
        int columns;
        double cardWidth;
        double cardHeight;
    };
    // The numbers fit a gap of 14 between columns and a height of 0.75 * width + 92. At 600 wide,
    // (600 - 14) / 2 is 293 and 219.75 + 92 is 311.75. At 1400 wide, three gaps leave 1358, so
    // four cards get 339.5 each. A single column takes the full width.
    for (const Case &c : {Case{250, 1, 250, 279.5}, Case{600, 2, 293, 311.75}, Case{1400, 4, 339.5, 346.625}}) {
        const WorkshopGridMetrics metrics = workshopGridMetrics(c.width);
        EXPECT_EQ(metrics.columns, c.columns) << c.width;
        EXPECT_DOUBLE_EQ(metrics.cardWidth, c.cardWidth) << c.width;
        EXPECT_DOUBLE_EQ(metrics.cardHeight, c.cardHeight) << c.width;
    }
}

TEST(WorkshopGalleryCovers, DecodeAtTheSizeThatCoversTheirBoxNeverLarger)
{
    struct Case {
        const char *what;
        QSize picture;
        QSize box;
        QSize decoded;
    };
    // The larger of the two ratios decides. For 600 x 450 in 290 x 218 these are 0.4833 and
    // 0.4844, so the height becomes 218 and the width 290.67, rounded to 291. For the portrait
    // picture 290 / 450 wins and gives a height of 386.67, rounded to 387. The 1200 x 900 box
    // would need a factor of 2, which is held at 1.
    for (const Case &c : {Case{"a card's box: the height fits exactly, the width covers", {600, 450}, {290, 218}, {291, 218}},
                          Case{"portrait: the width fits, the height covers", {450, 600}, {290, 218}, {290, 387}},
                          Case{"a box not laid out yet: full size", {600, 450}, {0, 0}, {600, 450}},
                          Case{"a larger box: never enlarged", {600, 450}, {1200, 900}, {600, 450}}}) {
        const QImage image = WorkshopCoverImageItem::decodeToCover(halvesJpeg(c.picture.width(), c.picture.height()), c.box);
        ASSERT_EQ(image.size(), c.decoded) << c.what;
        // Samples a few pixels in from the left and right edges. Finding red and then blue shows
        // that the picture was scaled and still runs the right way round; 200 leaves room for JPEG
        // loss.
        EXPECT_GT(image.pixelColor(4, image.height() / 2).red(), 200) << c.what;
        EXPECT_GT(image.pixelColor(image.width() - 5, image.height() / 2).blue(), 200) << c.what;
    }
    // Bytes that are no picture, such as an error page, give a null image that the caller can test
    // for.
    EXPECT_TRUE(WorkshopCoverImageItem::decodeToCover(QByteArray("<html>"), QSize(290, 218)).isNull());
}

TEST(WorkshopGalleryCovers, CropToTheBoxShapeAroundTheCentre)
{
    // Each pixel's red is its column and its green its row, so the first pixel kept says
    // where the crop began.
    const auto positions = [](int width, int height) {
        // A colour channel holds 8 bits, so a position must stay below 256 to be readable from it;
        // the largest side used below is 240. The image is kept in memory, since JPEG would alter
        // the values.
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(x, y, 0));
        return image;
    };
    struct Case {
        const char *what;
        QSize picture;
        QSize box;
        QSize cropped;
        QPoint origin;
    };
    // The part kept is centred: 240 wide cut to 100 starts at (240 - 100) / 2 = 70. For 60 x 20
    // and a square box the largest square is 20 x 20, starting at (60 - 20) / 2 = 20, and it is
    // not enlarged. 200 x 150 and 100 x 75 are both 4:3, so nothing is cut.
    for (const Case &c : {Case{"wider than the box: the sides go", {240, 100}, {100, 100}, {100, 100}, {70, 0}},
                          Case{"taller than the box: top and bottom go", {100, 240}, {100, 100}, {100, 100}, {0, 70}},
                          Case{"the box's shape at a larger size: kept whole", {200, 150}, {100, 75}, {200, 150}, {0, 0}},
                          Case{"smaller than the box: only the shape is cut", {60, 20}, {100, 100}, {20, 20}, {20, 0}},
                          Case{"a box not laid out yet: kept whole", {60, 20}, {0, 0}, {60, 20}, {0, 0}}}) {
        const QImage image = WorkshopCoverImageItem::cropToCover(positions(c.picture.width(), c.picture.height()), c.box);
        ASSERT_EQ(image.size(), c.cropped) << c.what;
        // The first pixel's colour is read back as a position and compared with the expected start
        // of the crop.
        EXPECT_EQ(QPoint(qRed(image.pixel(0, 0)), qGreen(image.pixel(0, 0))), c.origin) << c.what;
    }
    EXPECT_TRUE(WorkshopCoverImageItem::cropToCover(QImage(), QSize(100, 100)).isNull());
}

TEST(WorkshopGalleryRules, SizesDatesPillsBylinesAndLikeLabels)
{
    EXPECT_EQ(formatWorkshopSize(1023), QStringLiteral("1023 B"));
    EXPECT_EQ(formatWorkshopSize(2048), QStringLiteral("2 KB"));
    // The unit is chosen from the byte count before rounding: one byte short of a megabyte is
    // still counted in KB, and 1023.999 rounds to 1024. One byte more switches to MB with one
    // decimal.
    EXPECT_EQ(formatWorkshopSize(1'048'575), QStringLiteral("1024 KB"));
    EXPECT_EQ(formatWorkshopSize(1'048'576), QStringLiteral("1.0 MB"));
    EXPECT_EQ(formatWorkshopSize(1'572'864), QStringLiteral("1.5 MB"));

    EXPECT_EQ(formatWorkshopDate(QDateTime(QDate(2025, 3, 5), QTime(12, 0))), QStringLiteral("2025.03.05"));
    // Time zero and an invalid date both count as no date and get the fallback text.
    EXPECT_EQ(formatWorkshopDate(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)), QStringLiteral("社区固件"));
    EXPECT_EQ(formatWorkshopDate(QDateTime()), QStringLiteral("社区固件"));
    // One millisecond after zero is a real date again. Just its length is checked, because the day
    // shown may depend on the local time zone.
    EXPECT_EQ(formatWorkshopDate(QDateTime::fromMSecsSinceEpoch(1, Qt::UTC)).size(), 10);

    struct Status {
        QString status;
        std::optional<QString> text;
        WorkshopPillTone tone;
    };
    // An approved firmware gets no pill, so the tone in its row is not compared. A status the
    // rules do not know is shown as it came, in the danger tone, and is not hidden.
    for (const Status &c : {Status{QStringLiteral("approved"), std::nullopt, WorkshopPillTone::neutral},
                            Status{QStringLiteral("pending"), QStringLiteral("待审核"), WorkshopPillTone::accent},
                            Status{QStringLiteral("rejected"), QStringLiteral("未通过"), WorkshopPillTone::danger},
                            Status{QStringLiteral("removed"), QStringLiteral("已下架"), WorkshopPillTone::danger},
                            Status{QStringLiteral("frozen"), QStringLiteral("frozen"), WorkshopPillTone::danger}}) {
        const std::optional<WorkshopPill> pill = workshopStatusPill(c.status);
        EXPECT_EQ(pill.has_value(), c.text.has_value()) << c.status.toStdString();
        // Both sides are tested before they are dereferenced; a mismatch has already been reported
        // by the line above.
        if (pill && c.text) {
            EXPECT_EQ(pill->text, *c.text);
            EXPECT_EQ(pill->tone, c.tone);
        }
    }
    // Two different chip problems share one text, while a legacy firmware counts as compatible and
    // gets none.
    EXPECT_EQ(workshopCompatibilityText(WorkshopFirmwareCompatibility::productMismatch), QStringLiteral("未适配当前产品"));
    EXPECT_EQ(workshopCompatibilityText(WorkshopFirmwareCompatibility::chipMismatch), QStringLiteral("芯片不兼容"));
    EXPECT_EQ(workshopCompatibilityText(WorkshopFirmwareCompatibility::unsupportedChip), QStringLiteral("芯片不兼容"));
    EXPECT_FALSE(workshopCompatibilityText(WorkshopFirmwareCompatibility::legacyCompatible));
    EXPECT_EQ(workshopChipLabel(QStringLiteral("esp32s3")), QStringLiteral("ESP32-S3"));
    EXPECT_EQ(workshopChipLabel(QStringLiteral("rp2040")), QStringLiteral("RP2040"));

    const QList<EmbeddedProductPtr> products = {boardsProduct(boardsProductJson(QStringLiteral("a"))),
                                                boardsProduct(boardsProductJson(QStringLiteral("b")))};
    // Product ids become names in the given order. The unknown "x" stays in the line as its bare
    // id, so a product missing from the list is still visible.
    EXPECT_EQ(workshopByline(QStringLiteral("ada"), workshopProductNames({QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("b")}, products)),
              QStringLiteral("@ada · a board、x、b board"));
    EXPECT_EQ(workshopByline(QStringLiteral("ada"), {}), QStringLiteral("@ada"));

    EXPECT_EQ(workshopLikeLabel(true, 3), QStringLiteral("取消点赞，当前 3"));
    EXPECT_EQ(workshopLikeLabel(false, 0), QStringLiteral("点赞，当前 0"));
    // A description of blanks alone is replaced, but one with content keeps its surrounding
    // blanks.
    EXPECT_EQ(workshopShownDescription(QStringLiteral("  ")), QStringLiteral("社区用户发布的固件"));
    EXPECT_EQ(workshopShownDescription(QStringLiteral(" x ")), QStringLiteral(" x "));
}

TEST_F(WorkshopGallery, LoadsOnlySignedInAndKeepsItsListWhenAReloadFails)
{
    addFirmware(record(QStringLiteral("a")), QByteArray("x"), QStringLiteral("bob"));
    panel.refresh();
    // Gives a wrongly sent request time to arrive; without the wait the empty list below would
    // prove little.
    QTest::qWait(50);
    EXPECT_TRUE(service.requestsTo(QStringLiteral("/api/workshop/firmwares")).isEmpty()) << "offline: nothing is asked";
    EXPECT_FALSE(panel.loaded());

    // Scripted before signing in, because signing in loads the list. The message in the body has
    // to become the panel's error text, and a failed first load must not count as loaded.
    service.script("GET", QStringLiteral("/api/workshop/firmwares"), 500, R"({"message":"工坊维护中"})");
    signIn();
    EXPECT_FALSE(panel.loaded());
    EXPECT_EQ(panel.errorText(), QStringLiteral("工坊维护中"));

    // Lets the fake service answer by itself again, so the reload succeeds and must also clear the
    // old error.
    service.clearScripts();
    awaitTask(panel.refreshList());
    ASSERT_TRUE(panel.loaded());
    EXPECT_EQ(panel.errorText(), QString());
    EXPECT_EQ(panel.countText(), QStringLiteral("显示 1 / 1 个固件"));

    // The same failure as before, but now after a good load: this time the panel must stay loaded
    // and keep its one firmware.
    service.script("GET", QStringLiteral("/api/workshop/firmwares"), 500, R"({"message":"工坊维护中"})");
    awaitTask(panel.refreshList());
    EXPECT_TRUE(panel.loaded());
    EXPECT_EQ(panel.totalCount(), 1) << "a failed reload keeps the list";
}

TEST_F(WorkshopGallery, LikesAtOnceSendsOneRequestPerFirmwareAndPutsAFailureBack)
{
    const QString id = addFirmware(record(QStringLiteral("a")), QByteArray("x"), QStringLiteral("bob"));
    signIn();
    const QString likePath = QStringLiteral("/api/workshop/firmwares/a/like");

    // Not awaited on purpose. A QCoro task runs at once up to its first suspension, so the new
    // count can be checked while the request is still under way.
    auto first = panel.toggleLike(id);
    EXPECT_EQ(panel.firmwareById(id)->likes, 1) << "shown at once";
    EXPECT_TRUE(panel.firmwareById(id)->likedByMe);
    // This tap must be dropped. If it were handled, it would take the like back and send a second
    // request, and the counts below would not hold.
    awaitTask(panel.toggleLike(id)); // a second tap while the first runs
    // A QCoro task can be moved but not copied, hence the std::move.
    awaitTask(std::move(first));
    EXPECT_EQ(service.requestsTo(likePath).size(), 1);
    EXPECT_EQ(panel.firmwareById(id)->likes, 1);

    // The firmware is liked by now, so the next toggle sends a DELETE. Its failure has to undo the
    // change made in advance, leaving count and like as they were, and show the service's message.
    service.script("DELETE", likePath, 500, R"({"message":"点赞失败"})");
    awaitTask(panel.toggleLike(id));
    EXPECT_EQ(panel.firmwareById(id)->likes, 1) << "put back";
    EXPECT_TRUE(panel.firmwareById(id)->likedByMe);
    EXPECT_EQ(toasts, QStringList{QStringLiteral("点赞失败")});
}

TEST_F(WorkshopGallery, DeletesOwnFirmwareOnlyWhenConfirmed)
{
    // "ada" is the signed-in user in these tests, which makes this firmware her own and the next
    // one someone else's.
    const QString id = addFirmware(record(QStringLiteral("a")), QByteArray("x"), QStringLiteral("ada"));
    addFirmware(record(QStringLiteral("b")), QByteArray("x"), QStringLiteral("bob"));
    signIn();

    answers = {false};
    awaitTask(panel.deleteFirmware(*panel.firmwareById(id)));
    EXPECT_TRUE(service.hasWorkshopFirmware(id));
    EXPECT_EQ(asked, QStringList{QStringLiteral("删除固件")});

    answers = {true};
    // After a yes the firmware has to be gone from both the service and the panel's list, and the
    // panel must not stay busy.
    awaitTask(panel.deleteFirmware(*panel.firmwareById(id)));
    EXPECT_FALSE(service.hasWorkshopFirmware(id));
    EXPECT_FALSE(panel.firmwareById(id));
    EXPECT_EQ(panel.busyId(), QString());

    // A yes is ready here too, so it is the ownership rule and not a missing confirmation that
    // keeps the firmware.
    answers = {true};
    awaitTask(panel.deleteFirmware(*panel.firmwareById(QStringLiteral("b"))));
    EXPECT_TRUE(panel.firmwareById(QStringLiteral("b"))) << "someone else's stays";
    EXPECT_EQ(toasts, QStringList{QStringLiteral("只能删除自己发布的固件。")});
}

TEST_F(WorkshopGallery, ScopeSortAndSearchFollowTheControls)
{
    // "mine" is a day older than "other", so once both are shown it comes second under the default
    // sort.
    addFirmware(record(QStringLiteral("mine"), QStringLiteral("esp32"), {QStringLiteral("devkit")}, 2), QByteArray("x"), QStringLiteral("bob"));
    addFirmware(record(QStringLiteral("other"), QStringLiteral("esp32"), {QStringLiteral("otherkit")}, 1), QByteArray("x"), QStringLiteral("bob"));
    signIn();
    EXPECT_EQ(visibleIds(), QStringList{QStringLiteral("mine")});
    EXPECT_EQ(panel.noMatchesTitle(), QStringLiteral("本产品还没有匹配的固件"));
    // Index 1 is the scope that includes other products' firmware; index 0, the default, is this
    // product's.
    panel.chooseScope(1);
    EXPECT_EQ(visibleIds(), QStringList({QStringLiteral("other"), QStringLiteral("mine")}));
    // The cards follow the order of the visible ids, so card 0 is "other" and card 1 is "mine".
    const QVariantList cards = panel.cards();
    EXPECT_TRUE(cards.at(0).toMap().value(QStringLiteral("dimmed")).toBool()) << "another product's firmware is dimmed";
    EXPECT_FALSE(cards.at(1).toMap().value(QStringLiteral("dimmed")).toBool());
    // The query is trimmed at both ends and lowercased, while the blank inside it is kept.
    panel.setSearchText(QStringLiteral("  固件 OTHER "));
    EXPECT_EQ(panel.query(), QStringLiteral("固件 other"));
    EXPECT_EQ(visibleIds(), QStringList{QStringLiteral("other")});
    // Picks a sort other than the default, so that the reset below can be seen to leave it alone
    // while it clears the query and the scope.
    panel.chooseSort(2);
    panel.resetFilters();
    EXPECT_EQ(panel.query(), QString());
    EXPECT_EQ(panel.scope(), 0);
    EXPECT_EQ(panel.sort(), 2) << "the sort stays";
}

TEST_F(WorkshopGallery, PutsAPublicationAtTheHead)
{
    addFirmware(record(QStringLiteral("old"), QStringLiteral("esp32"), {}, 5), QByteArray("x"), QStringLiteral("bob"));
    signIn();
    panel.openUpload();
    // tryParse() returns an optional that is dereferenced unchecked, so the record must be valid.
    // This firmware is not added to the service: it can reach the list just through published(),
    // not through a reload.
    WorkshopFirmware pending = *WorkshopFirmware::tryParse(record(QStringLiteral("new")));
    pending.status = QStringLiteral("pending");
    panel.published(pending);
    // Publishing also closes the upload form that was opened above, which lets the next step show
    // that a shared file opens it again.
    EXPECT_FALSE(panel.uploadOpen());
    EXPECT_EQ(panel.firmwares().first().id, QStringLiteral("new"));

    panel.setSharePath(QStringLiteral("/tmp/shared.bin"));
    EXPECT_TRUE(panel.uploadOpen()) << "a shared file opens the form";
    // The generation tells one opening of the form from the next. It is compared because
    // uploadOpen() is already true and could not show a second opening.
    const int generation = panel.uploadGeneration();
    panel.setSharePath(QStringLiteral("/tmp/shared.bin"));
    EXPECT_EQ(panel.uploadGeneration(), generation) << "the same file does not open it again";
}
