/*
 * Checks values the workbench draws from: the geometry of the anchor menu at a given point of its
 * opening, and the text forms of three enums. The geometry is a pure calculation from progress,
 * anchor size and entry count, so the cases compare numbers without a window.
 */
#include "ui/product_shell/product_guided_step_state.h"
#include "ui/workbench/orvex_anchor_menu_geometry.h"
#include "ui/workbench/orvex_deck_primary_tab.h"
#include "ui/workbench/workbench_pill_variant.h"

#include <gtest/gtest.h>

namespace {

TEST(OrvexAnchorMenuGeometry, UnfoldsFromTheAnchorCircleToTheOpenMenu)
{
    // t is the opening progress; a negative panelOpacity means the row does not check that value.
    struct Case {
        const char *name;
        double t;
        double anchor;
        int entries;
        double width, height, radius, panelOpacity, contentOpacity, contentOffset;
    };
    // Two entries open to 196 by 80. Half way from a 38 circle gives 38 + 158 * 0.5 = 117 wide, 38
    // + 42 * 0.5 = 59 high and a radius of 19 - 7 * 0.5 = 15.5. Content starts at 0.15, so its
    // share is 0.35 / 0.85, about 0.41, and its offset about 9.4.
    const Case cases[] = {
        {"closed: a circle the size of the anchor", 0, 38, 2, 38, 38, 19, 0, 0, 16},
        {"open chip menu", 1, 38, 2, 196, 80, 12, 1, 1, 0},
        {"open theme menu", 1, 30, 3, 196, 114, 12, 1, 1, 0},
        {"half way", 0.5, 38, 2, 117, 59, 15.5, 1, (0.5 - 0.15) / 0.85, (1 - (0.5 - 0.15) / 0.85) * 16},
        {"content waits for 0.15", 0.15, 38, 2, 38 + 158 * 0.15, 38 + 42 * 0.15, 19 - 7 * 0.15, -1, 0, 16},
        {"beyond 1 is clamped", 1.4, 38, 2, 196, 80, 12, 1, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto g = OrvexAnchorMenuGeometry::at(c.t, c.anchor, c.entries);
        EXPECT_NEAR(g.width, c.width, 1e-9);
        EXPECT_NEAR(g.height, c.height, 1e-9);
        EXPECT_NEAR(g.radius, c.radius, 1e-9);
        if (c.panelOpacity >= 0)
            EXPECT_NEAR(g.panelOpacity, c.panelOpacity, 1e-6);
        EXPECT_NEAR(g.contentOpacity, c.contentOpacity, 1e-9);
        EXPECT_NEAR(g.contentOffset, c.contentOffset, 1e-9);
    }
}

TEST(OrvexAnchorMenuGeometry, PanelFadesInWithAnEaseOutOverTheFirstHalf)
{
    // The fade is complete at 0.5, so 0.25 is its middle, where a linear fade would give exactly
    // 0.5.
    const double quarter = OrvexAnchorMenuGeometry::at(0.25, 38, 2).panelOpacity;
    EXPECT_GT(quarter, 0.5) << "ease-out runs ahead of linear";
    EXPECT_LT(quarter, 1.0);
    EXPECT_DOUBLE_EQ(OrvexAnchorMenuGeometry::at(0.5, 38, 2).panelOpacity, 1.0);
    EXPECT_DOUBLE_EQ(OrvexAnchorMenuGeometry::menuHeightFor(2), 80);
    // One more entry adds 34 to the height: 80 for two, 114 for three.
    EXPECT_DOUBLE_EQ(OrvexAnchorMenuGeometry::menuHeightFor(3), 114);
}

TEST(WorkbenchEnums, TextFormsNameTheTypeAndTheValue)
{
    EXPECT_EQ(OrvexDeckPrimaryTab::toString(OrvexDeckPrimaryTab::Products), "OrvexDeckPrimaryTab.products");
    EXPECT_EQ(OrvexDeckPrimaryTab::toString(OrvexDeckPrimaryTab::Resources), "OrvexDeckPrimaryTab.resources");
    EXPECT_EQ(WorkbenchPillVariant::toString(WorkbenchPillVariant::Neutral), "WorkbenchPillVariant.neutral");
    EXPECT_EQ(ProductGuidedStepState::toString(ProductGuidedStepState::Active), "ProductGuidedStepState.active");
    EXPECT_EQ(ProductGuidedStepState::toString(ProductGuidedStepState::Complete), "ProductGuidedStepState.complete");
}

} // namespace
