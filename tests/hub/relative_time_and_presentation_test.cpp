/*
 * Pins down the wording of relative times and the way an embedded board is presented. The time
 * tests go through two overloads, one comparing two instants and one taking elapsed microseconds
 * with the date to fall back on, and both change from words to a date at thirty days. The
 * presentation test builds catalog records by hand and checks the fields derived from them.
 */
#include "embedded/experience/embedded_product_value.h"
#include "common/relative_time_text.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

TEST(RelativeTimeText, WholeUnitsSinceTheInstant)
{
    const QDateTime now(QDate(2025, 3, 31), QTime(12, 0), QTimeZone::utc());
    struct Case {
        qint64 agoMs;
        const char *text;
    };
    const qint64 s = 1000, m = 60 * s, h = 60 * m, d = 24 * h;
    // The cases sit on both sides of each change of unit, because units are cut off and not
    // rounded: 59 minutes 59 seconds is still 59 minutes. At exactly 30 days the date takes over,
    // here 1 March for 31 March. A negative age is an instant in the future and reads as just now.
    const std::vector<Case> cases = {
        {0, "刚刚"},
        {59 * s, "刚刚"},
        {60 * s, "1 分钟前"},
        {59 * m, "59 分钟前"},
        {59 * m + 59 * s, "59 分钟前"},
        {60 * m, "1 小时前"},
        {23 * h + 59 * m, "23 小时前"},
        {24 * h, "1 天前"},
        {29 * d, "29 天前"},
        {29 * d + 23 * h, "29 天前"},
        {30 * d, "2025-03-01"},
        {400 * d, "2024-02-25"},
        {-5 * m, "刚刚"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(relativeTimeText(now.addMSecs(-c.agoMs), now), QString::fromUtf8(c.text)) << c.agoMs;
}

TEST(RelativeTimeText, MicrosecondTimesCountWholeUnitsToTheMicrosecond)
{
    const QDate date(2025, 3, 7);
    EXPECT_EQ(relativeTimeText(59'999'999, date), QStringLiteral("刚刚"));
    EXPECT_EQ(relativeTimeText(60'000'000, date), QStringLiteral("1 分钟前"));
    EXPECT_EQ(relativeTimeText(3'599'999'999, date), QStringLiteral("59 分钟前"));
    EXPECT_EQ(relativeTimeText(86'399'999'999, date), QStringLiteral("23 小时前"));
    // One microsecond short of thirty days still counts 29 whole days; the next line adds that
    // microsecond and gets the date that was passed in.
    EXPECT_EQ(relativeTimeText(30 * 86'400'000'000 - 1, date), QStringLiteral("29 天前"));
    EXPECT_EQ(relativeTimeText(30 * 86'400'000'000, date), QStringLiteral("2025-03-07"));
    EXPECT_EQ(relativeTimeText(-1, date), QStringLiteral("刚刚"));
}

TEST(RelativeTimeText, TheDateIsReadInTheInstantsOwnTimeZone)
{
    // The instant lies 31 days and 4 hours before this, beyond the thirty-day limit, so the text
    // is a date and the time zone can show in it.
    const QDateTime now(QDate(2025, 6, 1), QTime(0, 0), QTimeZone::utc());
    // 2025-04-30 20:00 UTC is already 1 May in UTC+8; a small year is not padded.
    const QDateTime instant = QDateTime(QDate(2025, 4, 30), QTime(20, 0), QTimeZone::utc())
                                  .toTimeZone(QTimeZone(8 * 3600));
    EXPECT_EQ(relativeTimeText(instant, now), QStringLiteral("2025-05-01"));
    const QDateTime ancient(QDate(987, 1, 2), QTime(0, 0), QTimeZone::utc());
    EXPECT_EQ(relativeTimeText(ancient, now), QStringLiteral("987-01-02"));
}

TEST(EmbeddedProductPresentation, BoardsAreShownByTheirCatalogRecord)
{
    EmbeddedProduct arduino;
    arduino.id = QStringLiteral("arduino");
    arduino.title = QStringLiteral("Arduino Uno");
    arduino.image = QStringLiteral("assets/embedded/images/arduino.png");
    const auto shown = embeddedProductPresentation(arduino);
    // The identifier is the id in capitals behind a fixed prefix; the hyphen in esp32-c3 below is
    // kept.
    EXPECT_EQ(shown.identifier, QStringLiteral("EMBEDDED_ARDUINO"));
    EXPECT_EQ(shown.displayName, QStringLiteral("Arduino Uno"));
    EXPECT_EQ(shown.imageAsset, QStringLiteral("assets/embedded/images/arduino.png"));
    EXPECT_EQ(shown.imageFit, DeviceProductImageFit::Contain);
    EXPECT_EQ(shown.imageScale, 1.0);
    EXPECT_EQ(shown.cardKey, QStringLiteral("embedded-sidebar-product-arduino"));

    // Only the id is set, so the empty image field leads to the fallback picture.
    EmbeddedProduct bare;
    bare.id = QStringLiteral("esp32-c3");
    EXPECT_EQ(embeddedProductPresentation(bare).imageAsset, QStringLiteral("assets/embedded/pictures/board.svg"))
        << "a board without a picture of its own is pictured as a board";
    EXPECT_EQ(embeddedProductPresentation(bare).identifier, QStringLiteral("EMBEDDED_ESP32-C3"));
}

} // namespace
