#include "ui/collections/orvex_reflow_layout.h"

#include <gtest/gtest.h>

TEST(ReflowLayout, ColumnsTileWidthsAndSlots)
{
    struct Case {
        const char *name;
        double width;
        int count;
        std::optional<double> itemWidth;
        double minItemWidth;
        int maxColumns;
        double spacing;
        int columns;
        double tileWidth;
        std::vector<double> lefts;
    };
    const Case cases[] = {
        {"board catalogue at 1000", 1000, 3, 258.0, 260, 6, 18, 3, 258, {0, 276, 552}},
        {"board catalogue capped at 6", 3000, 7, 258.0, 260, 6, 18, 6, 258, {0, 276, 552, 828, 1104, 1380, 0}},
        {"gallery at 500", 500, 2, std::nullopt, 320, 2, 14, 1, 500, {0, 0}},
        {"gallery at 700", 700, 3, std::nullopt, 320, 2, 14, 2, 343, {0, 357, 0}},
        {"narrower than one tile", 100, 2, 232.0, 260, 6, 20, 1, 232, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OrvexReflowLayout::Params params;
        params.width = c.width;
        params.itemCount = c.count;
        params.itemHeight = 236;
        params.itemWidth = c.itemWidth;
        params.minItemWidth = c.minItemWidth;
        params.maxColumns = c.maxColumns;
        params.spacing = c.spacing;
        params.runSpacing = c.spacing;
        const OrvexReflowLayout layout = OrvexReflowLayout::compute(params);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_DOUBLE_EQ(layout.tileWidth, c.tileWidth);
        for (int i = 0; i < int(c.lefts.size()); ++i)
            EXPECT_DOUBLE_EQ(layout.slot(i).left(), c.lefts[i]) << "slot " << i;
    }
}

TEST(ReflowLayout, RowsAndHeight)
{
    OrvexReflowLayout::Params params;
    params.width = 1000;
    params.itemHeight = 244;
    params.itemWidth = 232.0;
    params.maxColumns = 6;
    params.spacing = 20;
    params.runSpacing = 20;

    params.itemCount = 0;
    EXPECT_EQ(OrvexReflowLayout::compute(params).rows, 1) << "leaving tiles keep one row";
    params.itemCount = 4;
    EXPECT_EQ(OrvexReflowLayout::compute(params).rows, 1);
    params.itemCount = 5;
    const OrvexReflowLayout twoRows = OrvexReflowLayout::compute(params);
    EXPECT_EQ(twoRows.rows, 2);
    EXPECT_DOUBLE_EQ(twoRows.height, 2 * 244 + 20);
    EXPECT_DOUBLE_EQ(twoRows.slot(4).top(), 264);
}
