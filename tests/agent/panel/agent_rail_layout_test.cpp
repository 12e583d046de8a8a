/*
 * Checks AgentRailLayout, which splits a rail's height among its open cards, 10 px apart. Each
 * test feeds it entries (id plus open flag), calls layout(height) and reads positions from the
 * returned frame. Divider drags change weights and show at once, while setEntries and endReorder
 * start motions that the test advances by hand with setProgress, so no clock is involved. The
 * layout object remembers weights, shifts and the running drag between calls, which is why the
 * order of calls within a test matters and each table case builds its own rail.
 */
#include "agent/panel/agent_rail_layout.h"

#include <gtest/gtest.h>

namespace {

const QString kFirmware = QStringLiteral("firmware");
const QString kConversation = QStringLiteral("conversation");
const QString kWorkspace = QStringLiteral("workspace");

// The flags are positional and the order is fixed: firmware, conversation, workspace from top to
// bottom. Tests that need another order write the list out themselves.
QList<AgentRailEntry> entries(bool firmware, bool conversation, bool workspace)
{
    return {{kFirmware, firmware}, {kConversation, conversation}, {kWorkspace, workspace}};
}

// Returns a reference into the frame, so a slot taken from a temporary frame may be read only
// within the same full expression, as in slotOf(rail.layout(620), id).top. An unknown id records a
// failure and yields an empty static slot, so the test runs on instead of reading a dangling
// reference.
const AgentRailSlot &slotOf(const AgentRailFrame &frame, const QString &id)
{
    for (const AgentRailSlot &slot : frame.cards)
        if (slot.id == id)
            return slot;
    static const AgentRailSlot none;
    ADD_FAILURE() << "no slot " << id.toStdString();
    return none;
}

TEST(AgentRailLayoutShares, OpenCardsShareTheHeightLessTheGaps)
{
    struct Case {
        const char *name;
        QList<AgentRailEntry> entries;
        double height;
        QList<double> tops;    // firmware, conversation, workspace
        QList<double> heights;
        int dividers;
        bool grips;
    };
    // Height per open card is (height - 10 * (open - 1)) / open, floored at 0: 620 with three open
    // gives (620 - 20) / 3 = 200, and 12 gives -8, hence 0. Closed cards still get a slot, with
    // height 0, at the place they would open: with only the conversation open, the workspace sits
    // at 620, below it and without a gap.
    const Case cases[] = {
        {"three open cards: a third of the height less 20 each", entries(true, true, true), 620,
         {0, 210, 420}, {200, 200, 200}, 2, true},
        {"one open card takes it all, without grips", entries(false, true, false), 620, {0, 0, 620}, {0, 620, 0}, 0,
         false},
        {"the first visible card sits at the top", entries(false, true, true), 410, {0, 0, 210}, {0, 200, 200}, 1,
         true},
        {"a rail lower than its gaps gives every card nothing", entries(true, true, true), 12, {0, 10, 20},
         {0, 0, 0}, 2, true},
    };
    for (const Case &c : cases) {
        AgentRailLayout rail(c.entries);
        const AgentRailFrame frame = rail.layout(c.height);
        // Same order as the tops and heights columns, so index i addresses one card in all three.
        const QString ids[] = {kFirmware, kConversation, kWorkspace};
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(slotOf(frame, ids[i]).top, c.tops[i]) << c.name << " " << ids[i].toStdString();
            EXPECT_DOUBLE_EQ(slotOf(frame, ids[i]).height, c.heights[i]) << c.name << " " << ids[i].toStdString();
        }
        EXPECT_EQ(frame.dividers.size(), c.dividers) << c.name;
        // The conversation card is the one that is open in all four cases, so its grip can be
        // compared throughout.
        EXPECT_EQ(slotOf(frame, kConversation).reorderGrip, c.grips) << c.name;
    }
    // The helpers the frame is made of, on their own.
    const QHash<QString, double> shares =
        AgentRailLayout::sharesFor(entries(true, true, false), {{kFirmware, 3}, {kWorkspace, 5}});
    // The weights are firmware 3 and, by default, conversation 1. The workspace is closed, so its
    // 5 is left out of the sum: 3 / 4 = 0.75.
    EXPECT_DOUBLE_EQ(shares.value(kFirmware), 0.75);
    EXPECT_DOUBLE_EQ(shares.value(kConversation), 0.25) << "an absent weight counts as 1";
    EXPECT_DOUBLE_EQ(shares.value(kWorkspace), 0.0);
    EXPECT_DOUBLE_EQ(AgentRailLayout::sharesFor(entries(true, false, false), {{kFirmware, 0}}).value(kFirmware), 0.0)
        << "a weight sum of 0 divides by 1";
    // The firmware card is closed and has share 0, so the conversation is the first visible card
    // and gets no gap; the 10 px go above the workspace.
    const QHash<QString, double> gaps =
        AgentRailLayout::gapAboveIn(entries(false, true, true), {{kFirmware, 0}, {kConversation, 0.5}, {kWorkspace, 0.5}});
    EXPECT_EQ(gaps.value(kConversation), 0.0) << "no gap below a card without a share";
    EXPECT_EQ(gaps.value(kWorkspace), 10.0);
}

TEST(AgentRailLayoutShares, TheRailIsAtLeast288AndAtMostHalfTheBody)
{
    struct Case {
        double railWidth;
        double bodyWidth;
        double shown;
    };
    // The lower bound wins where the two limits conflict: on a body of 500 the half is 250, below
    // 288, so a rail of 400 is shown at 288. On a body of 1000 the range is 288 to 500, which cuts
    // 620 down to 500.
    const Case cases[] = {
        {288, 1000, 288}, {100, 1000, 288}, {620, 1000, 500}, {400, 1000, 400}, {400, 500, 288}, {288, 500, 288},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(AgentRailLayout::railWidthIn(c.railWidth, c.bodyWidth), c.shown)
            << c.railWidth << " on " << c.bodyWidth;
    // The handle dragged 100 px to the left widens the rail by 100.
    EXPECT_DOUBLE_EQ(AgentRailLayout::railWidthIn(300 - (-100), 1000), 400);
}

TEST(AgentRailLayoutDivider, ABoundaryStopsAtTheSmallerOf140AndHalfThePair)
{
    struct Case {
        const char *name;
        double height; // two open cards, conversation above workspace
        double delta;
        double upper;
        double lower;
    };
    // With equal weights a height of 610 gives 300 px each, a pair of 600. Dragging down 1000
    // would leave the lower card negative, so it stops at 140 and the upper one takes 600 - 140 =
    // 460. At 210 the pair is 100 each; half the pair is 100, less than 140, so both cards already
    // stand at their minimum and the 80 px are ignored.
    const Case cases[] = {
        {"dragged down 1000: the lower card keeps 140", 610, 1000, 460, 140},
        {"dragged up 1000: the upper card keeps 140", 610, -1000, 140, 460},
        {"dragged down 50", 610, 50, 350, 250},
        {"a pair of 100 each: half the pair is the least, nothing moves", 210, 80, 100, 100},
    };
    for (const Case &c : cases) {
        AgentRailLayout rail(entries(false, true, true));
        // updateDivider receives a distance in pixels but no height, so the rail has to be laid
        // out before the drag.
        rail.layout(c.height);
        rail.startDivider(kWorkspace);
        rail.updateDivider(kConversation, kWorkspace, c.delta);
        const AgentRailFrame frame = rail.layout(c.height);
        EXPECT_NEAR(slotOf(frame, kConversation).height, c.upper, 1e-9) << c.name;
        EXPECT_NEAR(slotOf(frame, kWorkspace).height, c.lower, 1e-9) << c.name;
        ASSERT_EQ(frame.dividers.size(), 1) << c.name;
        EXPECT_TRUE(frame.dividers[0].active) << c.name;
        EXPECT_EQ(rail.motionsStarted(), 0) << c.name << ": a divider shows at once";
        // A card without a stored weight counts as 1, hence the fallback. Keeping the pair's sum
        // at 2 means that moving one boundary leaves the shares of other cards alone.
        const double sum = rail.weights().value(kConversation, 1) + rail.weights().value(kWorkspace, 1);
        EXPECT_NEAR(sum, 2.0, 1e-9) << c.name << ": the weights keep their sum";
    }

    // Among three cards only the two neighbours change.
    AgentRailLayout rail(entries(true, true, true));
    rail.layout(620);
    // Starts from 200 px each, so 60 px down gives 260 and 140, which is exactly the minimum. The
    // workspace keeps its 200 because only the pair's weights are redistributed.
    rail.updateDivider(kFirmware, kConversation, 60);
    const AgentRailFrame frame = rail.layout(620);
    EXPECT_NEAR(slotOf(frame, kFirmware).height, 260, 1e-9);
    EXPECT_NEAR(slotOf(frame, kConversation).height, 140, 1e-9);
    EXPECT_NEAR(slotOf(frame, kWorkspace).height, 200, 1e-9);
    // The grip covers the gap and 3 px of each neighbour.
    EXPECT_NEAR(frame.dividers[0].top, 257, 1e-9);
    // 10 px of gap plus 3 px on either side makes 16; the top is 260 - 3 = 257.
    EXPECT_NEAR(frame.dividers[0].height, 16, 1e-9);
}

TEST(AgentRailLayoutReorder, ADraggedCardSwapsPastMidpointsAndReportsOpenThenClosedIds)
{
    // Firmware on top, conversation below, workspace closed: 200 px cards, tops 0 and 210.
    AgentRailLayout rail(entries(true, true, false));
    // Gives the drag the card positions it measures against: (410 - 10) / 2 = 200 px per card.
    rail.layout(410);
    rail.startReorder(kFirmware);
    EXPECT_EQ(rail.updateReorder(kFirmware, 110), std::nullopt) << "its bottom edge is at the midpoint, not past it";
    // Steps add up: 110 + 1 puts the bottom edge at 200 + 111 = 311, past the conversation's
    // midpoint of 210 + 100 = 310. Only the proposed order is returned; the rail keeps its own
    // until setEntries is called.
    const std::optional<QStringList> order = rail.updateReorder(kFirmware, 1);
    ASSERT_TRUE(order);
    EXPECT_EQ(*order, (QStringList{kConversation, kFirmware, kWorkspace}));

    // The shell answers with the new order: the passed card glides up, the dragged one
    // stays under the pointer.
    EXPECT_TRUE(rail.setEntries({{kConversation, true}, {kFirmware, true}, {kWorkspace, false}}));
    EXPECT_NEAR(rail.shifts().value(kConversation), 210, 1e-9);
    // The dragged card is held by its drag offset instead of a shift. Its slot moves from 0 to
    // 210, so the offset has to become 111 - 210 = -99 for the card to stay at 111 under the
    // pointer.
    EXPECT_FALSE(rail.shifts().contains(kFirmware));
    AgentRailFrame frame = rail.layout(410);
    EXPECT_EQ(frame.cards.last().id, kFirmware) << "the dragged card is drawn over the others";
    EXPECT_NEAR(frame.cards.last().top, 111, 1e-9);
    EXPECT_NEAR(slotOf(frame, kConversation).top, 210, 1e-9) << "it starts where it was drawn";
    EXPECT_TRUE(frame.dividers.isEmpty()) << "no divider while a card is dragged";
    rail.setProgress(1);
    EXPECT_NEAR(rail.layout(410).cards.first().top, 0, 1e-9);

    // Dragged back up past the conversation card's midpoint.
    const std::optional<QStringList> back = rail.updateReorder(kFirmware, -20);
    // Upwards the top edge counts: 111 - 20 = 91 lies above the midpoint of the conversation card,
    // which now spans 0 to 200.
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (QStringList{kFirmware, kConversation, kWorkspace}));
}

TEST(AgentRailLayoutReorder, ADropGlidesIntoItsSlotUnlessWithinHalfAPixel)
{
    struct Case {
        const char *name;
        double offset;
        double drawnAtDrop;
    };
    // Both offsets stay short of the neighbour's midpoint (the bottom edge is at 240 at most, the
    // midpoint at 310), so the drop returns to the same slot and no new order is proposed.
    const Case cases[] = {{"40 px off glides back", 40, 40}, {"0.4 px off gets no shift", 0.4, 0}};
    for (const Case &c : cases) {
        AgentRailLayout rail(entries(true, true, true));
        rail.layout(620);
        rail.startReorder(kFirmware);
        EXPECT_EQ(rail.updateReorder(kFirmware, c.offset), std::nullopt) << c.name;
        rail.endReorder(kFirmware);
        // A motion starts in both cases, even when the offset is too small to leave a shift.
        EXPECT_EQ(rail.motionsStarted(), 1) << c.name;
        EXPECT_NEAR(slotOf(rail.layout(620), kFirmware).top, c.drawnAtDrop, 1e-9) << c.name;
        rail.setProgress(0.5);
        const double halfway = slotOf(rail.layout(620), kFirmware).top;
        // Not strictly less, because the 0.4 px case is already at 0 and stays there.
        EXPECT_LE(halfway, c.drawnAtDrop) << c.name;
        rail.setProgress(1);
        EXPECT_NEAR(slotOf(rail.layout(620), kFirmware).top, 0, 1e-9) << c.name;
    }
}

TEST(AgentRailLayoutMotion, AnOpeningCardGrowsAndFadesInAndAClosingOneContinuesFromWhereItIsDrawn)
{
    AgentRailLayout rail(entries(false, true, false));
    rail.layout(610);
    EXPECT_FALSE(rail.setEntries(entries(false, true, false))) << "nothing changed: no motion";
    EXPECT_TRUE(rail.setEntries({{kWorkspace, true}, {kFirmware, false}, {kConversation, true}}));
    EXPECT_EQ(rail.progress(), 0);
    AgentRailFrame frame = rail.layout(610);
    // A motion begins with what was on screen: the workspace has its slot at the top of the new
    // order but no height yet, and the conversation still fills the 610 px. The motion ends at
    // (610 - 10) / 2 = 300 px each.
    EXPECT_NEAR(slotOf(frame, kWorkspace).height, 0, 1e-9);
    EXPECT_FALSE(slotOf(frame, kWorkspace).shown);
    EXPECT_NEAR(slotOf(frame, kWorkspace).reveal, 0, 1e-9) << "it fades in from 0, 28 px to the right";
    EXPECT_NEAR(slotOf(frame, kConversation).height, 610, 1e-9);

    rail.setProgress(0.4);
    frame = rail.layout(610);
    // Drawn values follow the eased time, not the raw progress, so the reveal below is compared
    // with t.
    const double t = rail.easedT();
    EXPECT_GT(t, 0.4) << "the page curve runs ahead";
    const double growing = slotOf(frame, kWorkspace).height;
    EXPECT_NEAR(slotOf(frame, kWorkspace).reveal, t, 1e-9);
    EXPECT_GT(growing, 0);
    EXPECT_LT(growing, 300);
    const double conversationTop = slotOf(frame, kConversation).top;
    const double conversationHeight = slotOf(frame, kConversation).height;

    // Closed in mid-motion: the conversation card starts from where it is drawn.
    EXPECT_TRUE(rail.setEntries({{kWorkspace, false}, {kFirmware, false}, {kConversation, true}}));
    // The second setEntries takes the values drawn at this moment as its new start. Starting from
    // the earlier targets instead would make the cards jump.
    frame = rail.layout(610);
    EXPECT_NEAR(slotOf(frame, kConversation).top, conversationTop, 1e-9);
    EXPECT_NEAR(slotOf(frame, kConversation).height, conversationHeight, 1e-9);
    EXPECT_NEAR(slotOf(frame, kWorkspace).height, growing, 1e-9);
    EXPECT_NEAR(slotOf(frame, kWorkspace).reveal, 1, 1e-9) << "closing: drawn share over its start share";
    EXPECT_FALSE(slotOf(frame, kWorkspace).interactive) << "a closing card ignores the pointer";
    rail.setProgress(1);
    frame = rail.layout(610);
    EXPECT_NEAR(slotOf(frame, kConversation).height, 610, 1e-9);
    EXPECT_FALSE(slotOf(frame, kWorkspace).shown);
}

TEST(AgentRailLayoutMotion, AnOrderChangeGlidesEveryMovedCard)
{
    AgentRailLayout rail(entries(true, true, false));
    rail.layout(410);
    EXPECT_TRUE(rail.setEntries({{kConversation, true}, {kFirmware, true}, {kWorkspace, false}}));
    // A shift is the old drawn top minus the new slot top: 210 - 0 for the conversation and 0 -
    // 210 for the firmware. With no drag running both cards get one, and it shrinks to 0 as
    // progress reaches 1.
    EXPECT_NEAR(rail.shifts().value(kConversation), 210, 1e-9);
    EXPECT_NEAR(rail.shifts().value(kFirmware), -210, 1e-9);
    AgentRailFrame frame = rail.layout(410);
    EXPECT_NEAR(slotOf(frame, kFirmware).top, 0, 1e-9) << "both start where they were";
    EXPECT_NEAR(slotOf(frame, kConversation).top, 210, 1e-9);
    rail.setProgress(1);
    frame = rail.layout(410);
    EXPECT_NEAR(slotOf(frame, kConversation).top, 0, 1e-9);
    EXPECT_NEAR(slotOf(frame, kFirmware).top, 210, 1e-9);
}

} // namespace
