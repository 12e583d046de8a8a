/*
 * Tests the grid at two levels. The plain arithmetic is checked first, from width to column count
 * and from feature count to cells with their divider flags; then QML scenes are built from text
 * and the created items are counted by object name. The last test places cards in the surrounding
 * layout and measures them. Items are looked up only after spinUntil has seen them, since the
 * scenes may need event loop turns to fill.
 */
#include "support/coro_test_support.h"
#include "support/quick_item_search.h"

#include "products/overview/product_overview_grid.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <memory>

// The feature grid of the product overviews: columns by width, the dividers between
// cells, and the editable cells.
namespace {

using ProductOverviewGridMath::Cell;

// Scene template: %1 is the width, used for both the root and the grid, and %2 the number of
// features. Only the feature at index 1 gets an onTap function, so a scene needs at least two
// features to have an editable cell.
const char *const kGridScene = R"(
import QtQuick
import OrvexDeck

Item {
    id: scene
    property int taps: 0
    property alias grid: grid
    width: %1
    height: 800
    ProductOverviewFeatureGrid {
        id: grid
        width: %1
        features: {
            const list = []
            for (let i = 0; i < %2; ++i)
                list.push({ icon: 0xE1C1, label: "项" + i, value: "值" + i,
                            onTap: i === 1 ? (() => scene.taps++) : undefined })
            return list
        }
    }
}
)";

struct Drawn {
    int filled = 0;
    int empty = 0;
    QList<int> rightDividers; // positions of filled cells drawing one
    QList<int> bottomDividers;
};

} // namespace

TEST(ProductOverviewGridMath, ColumnsAndDividersFollowTheWidthAndTheFeatureCount)
{
    struct Case {
        const char *name;
        double width;
        int features;
        int columns;
        QList<int> rightDividers;
        QList<int> bottomDividers;
        int emptySlots;
    };
    // The widths sit on both sides of the steps: four columns from 880, two from 520, one below.
    // Eleven features in four columns fill rows of 4, 4 and 3 plus one empty slot. Positions 3 and
    // 7 end their rows and have no right divider, but 10 has one because the empty slot follows
    // it. The last row, 8 to 10, has no bottom dividers.
    const Case cases[] = {
        {"11 at 900", 900, 11, 4, {0, 1, 2, 4, 5, 6, 8, 9, 10}, {0, 1, 2, 3, 4, 5, 6, 7}, 1},
        {"11 at 880", 880, 11, 4, {0, 1, 2, 4, 5, 6, 8, 9, 10}, {0, 1, 2, 3, 4, 5, 6, 7}, 1},
        {"5 at 879", 879, 5, 2, {0, 2, 4}, {0, 1, 2, 3}, 1},
        {"4 at 520", 520, 4, 2, {0, 2}, {0, 1}, 0},
        {"4 at 519", 519, 4, 1, {}, {0, 1, 2}, 0},
        {"1 at 519", 519, 1, 1, {}, {}, 0},
        {"none at 900", 900, 0, 4, {}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int columns = ProductOverviewGridMath::columnsFor(c.width);
        EXPECT_EQ(columns, c.columns);
        const QList<Cell> cells = ProductOverviewGridMath::cells(c.features, columns);
        QList<int> right, bottom;
        int empty = 0;
        for (int i = 0; i < cells.size(); ++i) {
            // A negative feature marks a slot that only pads the last row; it is counted here and
            // kept out of the divider lists.
            if (cells[i].feature < 0) {
                ++empty;
                EXPECT_FALSE(cells[i].rightDivider || cells[i].bottomDivider) << "an empty slot draws nothing";
                continue;
            }
            // Cells run row by row in feature order with the padding at the end, so a filled
            // cell's position equals its feature index.
            EXPECT_EQ(cells[i].feature, i);
            if (cells[i].rightDivider)
                right << i;
            if (cells[i].bottomDivider)
                bottom << i;
        }
        EXPECT_EQ(right, c.rightDividers);
        EXPECT_EQ(bottom, c.bottomDividers);
        EXPECT_EQ(empty, c.emptySlots);
        // This holds without features too: no cells are made, and 0 % 4 is 0.
        EXPECT_EQ(cells.size() % columns, 0) << "rows are always complete";
    }
}

TEST(ProductOverviewFeatureGrid, DrawsTheDividersAndMakesOnlyEditableCellsTappable)
{
    struct Case {
        int width;
        int features;
        int rows;
        int rightDividers;
        int bottomDividers;
        int emptySlots;
    };
    // The counts agree with the arithmetic test: 11 features at 900 have nine right and eight
    // bottom dividers. At 519 the single column has eleven rows, no right dividers and ten bottom
    // ones, as the last row has none.
    for (const Case &c : {Case{900, 11, 3, 9, 8, 1}, Case{519, 11, 11, 0, 10, 0}, Case{900, 0, 0, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.features << " at " << c.width);
        QQuickWindow window;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The first arg call replaces every %1 and the second then fills %2, so the width must
        // come before the feature count.
        component.setData(QString::fromUtf8(kGridScene).arg(c.width).arg(c.features).toUtf8(),
                          QUrl(QStringLiteral("qrc:/tests/GridScene.qml")));
        // create() hands the object to the caller, and setParentItem below sets only the visual
        // parent, so the unique_ptr stays the owner. Being declared after the window and the
        // engine, the scene is destroyed before them.
        std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(scene) << component.errorString().toStdString();
        scene->setParentItem(window.contentItem());
        // Counts only items that are effectively visible, since a divider or edit mark may exist
        // in the scene while hidden.
        const auto visibleNamed = [&](const char *name) {
            int n = 0;
            for (QQuickItem *item : itemsNamed(scene.get(), QString::fromLatin1(name)))
                n += item->isVisible() ? 1 : 0;
            return n;
        };
        ASSERT_TRUE(spinUntil([&] { return int(itemsNamed(scene.get(), "product-overview-feature").size()) == c.features; }));
        EXPECT_EQ(int(itemsNamed(scene.get(), "product-overview-feature-row").size()), c.rows);
        EXPECT_EQ(visibleNamed("product-overview-divider-right"), c.rightDividers);
        EXPECT_EQ(visibleNamed("product-overview-divider-bottom"), c.bottomDividers);
        EXPECT_EQ(int(itemsNamed(scene.get(), "product-overview-feature-empty").size()), c.emptySlots);
        QQuickItem *frame = findItem(scene.get(), "product-overview-feature-frame");
        ASSERT_TRUE(frame) << "the frame is drawn even without features";
        // The remaining checks read cells 0 and 1 and expect one editable cell, which an empty
        // grid cannot offer.
        if (c.features == 0)
            continue;

        // Cells of a row share one height; only the feature with onTap is a target.
        const QList<QQuickItem *> cells = itemsNamed(scene.get(), "product-overview-feature");
        EXPECT_GT(cells[0]->height(), 0);
        EXPECT_EQ(cells[0]->height(), cells[1]->height());
        const QList<QQuickItem *> targets = itemsNamed(scene.get(), "product-overview-feature-target");
        int interactive = 0;
        // A target item may exist for a cell that cannot be tapped, so the interactive property
        // decides which ones count.
        for (QQuickItem *target : targets) {
            if (!target->property("interactive").toBool())
                continue;
            ++interactive;
            EXPECT_EQ(target->property("semanticLabel").toString(), QStringLiteral("项1：值1，点按修改"));
            EXPECT_DOUBLE_EQ(target->property("pressedScale").toDouble(), 0.99);
        }
        EXPECT_EQ(interactive, 1);
        EXPECT_EQ(visibleNamed("product-overview-feature-edit"), 1) << "the edit mark shows on the editable cell only";
    }
}

TEST(ProductOverviewGridMath, EditableLabelJoinsLabelAndValueWithoutSpaces)
{
    EXPECT_EQ(ProductOverviewGridMath::editableLabel(QStringLiteral("设备名称"), QStringLiteral("Dovrel 01")),
              QStringLiteral("设备名称：Dovrel 01，点按修改"));
    // Empty parts are not dropped: the colon, the comma and the hint remain.
    EXPECT_EQ(ProductOverviewGridMath::editableLabel(QString(), QString()), QStringLiteral("：，点按修改"));
}

TEST(ProductOverviewLayout, CentresItsSectionsInAColumnAtMostAThousandWide)
{
    QQuickWindow window;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import OrvexDeck

ProductOverviewLayout {
    width: 1400
    height: 700
    ProductOverviewIdentityCard {
        title: "Dovrel H1"
        subtitle: "DV-2026-0042 · 192.0.2.8"
        titleKey: "dovrel-overview-title"
        trailing: Component { ProductStatusPill { label: "已连接" } }
    }
    ProductOverviewCard {
        icon: 0xE1C1
        title: "设备信息"
        ProductOverviewFeatureGrid {
            width: parent.width
            features: [{ icon: 0xE1C1, label: "系统版本", value: "1.4.2" }]
        }
    }
}
)",
                      QUrl(QStringLiteral("qrc:/tests/LayoutScene.qml")));
    std::unique_ptr<QQuickItem> layout(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_TRUE(layout) << component.errorString().toStdString();
    layout->setParentItem(window.contentItem());
    QQuickItem *identity = nullptr;
    QQuickItem *card = nullptr;
    // Both pointers are assigned on each poll, and the wait ends only when both are set in the
    // same pass.
    ASSERT_TRUE(spinUntil([&] {
        identity = findItem(layout.get(), QStringLiteral("product-overview-identity-card"));
        card = findItem(layout.get(), QStringLiteral("product-overview-card"));
        return identity && card;
    }));
    EXPECT_EQ(identity->width(), 1000);
    EXPECT_EQ(card->width(), 1000) << "every section takes the column's width";
    // The position is mapped into the layout's coordinates, so offsets of items in between are
    // included. The expected value is half the space left over: (1400 - 1000) / 2 = 200.
    EXPECT_EQ(identity->mapToItem(layout.get(), QPointF(0, 0)).x(), 200) << "centred";
    QQuickItem *title = findItem(layout.get(), QStringLiteral("dovrel-overview-title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Dovrel H1"));
    // Searching from the card and not from the layout is what proves that the grid was placed
    // inside it.
    QQuickItem *grid = findItem(card, QStringLiteral("product-overview-feature-grid"));
    ASSERT_TRUE(grid) << "the card's content sits inside it";
    EXPECT_GT(card->height(), grid->height());
}
