#include "ui/menus/orvex_menu_entry.h"
#include "ui/menus/orvex_menu_placement.h"

#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

using OrvexMenuGeometry::EntryShape;

std::vector<EntryShape> rows(int count) { return std::vector<EntryShape>(count); }

struct PlacementCase {
    const char *name;
    QRectF anchor;
    QSizeF window;
    int rows;
    double width;
    double left, top, menuWidth, estimatedHeight;
};

TEST(OrvexMenuPlacement, BelowAboveAndInsideTheWindow)
{
    // Three rows: 10 + 3 × 34 = 112 high.
    const PlacementCase cases[] = {
        {"below the anchor, 5 under it", {100, 100, 40, 30}, {800, 600}, 3, 220, 100, 135, 220, 112},
        {"ends exactly 8 above the bottom: still below", {100, 100, 40, 375}, {800, 600}, 3, 220, 100, 480, 220, 112},
        {"one pixel lower: above the anchor", {100, 100, 40, 376}, {800, 600}, 3, 220, 100, 8, 220, 112},
        {"near the bottom: above, 5 over the anchor", {100, 540, 40, 30}, {800, 600}, 3, 220, 100, 423, 220, 112},
        {"above but clamped 8 below the top", {100, 60, 40, 520}, {800, 600}, 3, 220, 100, 8, 220, 112},
        {"near the right edge: shifted to stay 8 inside", {700, 100, 40, 30}, {800, 600}, 3, 220, 572, 135, 220, 112},
        {"left of the window: 8 from the left edge", {-50, 100, 40, 30}, {800, 600}, 3, 220, 8, 135, 220, 112},
        {"wider than the window: 16 narrower", {100, 100, 40, 30}, {300, 600}, 3, 500, 8, 135, 284, 112},
        {"window narrower than the margins", {5, 100, 4, 30}, {10, 600}, 3, 220, 8, 135, 0, 112},
        {"taller than the window: limited, top 8", {100, 300, 40, 30}, {800, 200}, 20, 220, 100, 8, 220, 184},
        {"no entries: the insets only", {100, 100, 40, 30}, {800, 600}, 0, 220, 100, 135, 220, 10},
        {"window shorter than the margins", {0, 0, 10, 10}, {800, 10}, 3, 220, 8, 8, 220, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto placed = OrvexMenuGeometry::place(c.anchor, c.window, rows(c.rows), c.width);
        EXPECT_DOUBLE_EQ(placed.left, c.left);
        EXPECT_DOUBLE_EQ(placed.top, c.top);
        EXPECT_DOUBLE_EQ(placed.width, c.menuWidth);
        EXPECT_DOUBLE_EQ(placed.estimatedHeight, c.estimatedHeight);
        EXPECT_DOUBLE_EQ(placed.maxHeight, std::max(0.0, c.window.height() - 16));
    }
}

TEST(OrvexMenuPlacement, HeadersAndDividersCountInTheEstimate)
{
    const std::vector<EntryShape> entries = {
        {true, false},  // header: 28
        {false, false}, // row: 34
        {false, true},  // divider 7 + row 34
        {true, true},   // divider 7 + header 28
    };
    EXPECT_DOUBLE_EQ(OrvexMenuGeometry::naturalHeight(entries), 10 + 28 + 34 + 41 + 35);
}

TEST(OrvexMenuLayout, EntriesFromJsObjectsGetTheirDefaultsAndSelectFindsValues)
{
    const QVariantList entries = {
        QVariantMap{{"value", 1}, {"label", "一"}},
        QVariantMap{{"value", "two"}, {"label", "二"}, {"header", true}, {"dividerBefore", true}},
        QVariant(42), // not an entry
    };
    const QVariantList full = OrvexMenuLayout::instance()->normalized(entries);
    ASSERT_EQ(full.size(), 3);
    const QVariantMap first = full.at(0).toMap();
    EXPECT_EQ(first.value("enabled").toBool(), true);
    EXPECT_EQ(first.value("selected").toBool(), false);
    EXPECT_EQ(first.value("icon").toInt(), 0);
    EXPECT_EQ(full.at(2).toMap().value("enabled").toBool(), false) << "what is not an entry cannot be chosen";

    EXPECT_EQ(OrvexMenuLayout::instance()->indexOfValue(entries, 1.0), 0) << "numbers compare by value";
    EXPECT_EQ(OrvexMenuLayout::instance()->indexOfValue(entries, QStringLiteral("two")), 1);
    EXPECT_EQ(OrvexMenuLayout::instance()->indexOfValue(entries, QStringLiteral("three")), -1);
    EXPECT_EQ(OrvexMenuLayout::instance()->indexOfValue(entries, QVariant()), -1);

    const QVariantMap placed = OrvexMenuLayout::instance()->place(QRectF(0, 0, 10, 10), QSizeF(800, 600), entries);
    EXPECT_DOUBLE_EQ(placed.value("estimatedHeight").toDouble(), 10 + 34 + 7 + 28 + 34);
}

} // namespace
