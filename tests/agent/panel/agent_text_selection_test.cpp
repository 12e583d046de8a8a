/*
 * Follows a text selection from pointer to clipboard with free functions that need no view. A
 * pointer position becomes a block index with an optional point inside the block, two selection
 * points become ranges per block, and the selected pieces become one string. Blocks are addressed
 * by row and by index within the row, so they must be in reading order, which the sorting function
 * establishes.
 */
#include "agent/panel/agent_text_selection.h"

#include <gtest/gtest.h>

namespace {

// Three rows of the message list, in content coordinates: a user's prompt (one block), a
// reply of a paragraph, a table row of two cells and a code block, and a row with no text
// (a tool card folded shut).
QList<QList<AgentSelectableBlock>> conversation()
{
    // Each block is a rectangle (x, y, width, height) and its text length. The two cells share y
    // 100 to 120, and the gap between paragraph and table runs from y 90 to 100.
    return {
        {{QRectF(400, 10, 300, 20), 12}},
        {{QRectF(10, 50, 700, 40), 80}, {QRectF(10, 100, 200, 20), 5}, {QRectF(210, 100, 200, 20), 7},
         {QRectF(10, 130, 700, 60), 30}},
        {},
    };
}

std::function<QList<AgentSelectableBlock>(int)> rowsOf(const QList<QList<AgentSelectableBlock>> &rows)
{
    // The rows are captured by value, so a temporary list may be passed in. A row past the end has
    // no blocks.
    return [rows](int row) { return row < rows.size() ? rows[row] : QList<AgentSelectableBlock>(); };
}

TEST(AgentMessageListSelection, APointerFallsOnTheBlockItIsLevelWith)
{
    const QList<AgentSelectableBlock> reply = conversation()[1];
    struct Case {
        const char *name;
        QPointF at;
        AgentSelectionHit hit;
    };
    // A hit holds the block index and the point relative to that block, clamped to its width: x
    // 300 on the second cell is 300 - 210 = 90, and x 900 becomes 200. Level with no block, the
    // hit names the next block below and has no point; below the last one the index is 4, the
    // number of blocks.
    const Case cases[] = {
        {"inside the paragraph", {40, 60}, {0, QPointF(30, 10)}},
        {"left of the paragraph: clamped to its start", {0, 60}, {0, QPointF(0, 10)}},
        {"right of the first cell, on the second", {300, 110}, {2, QPointF(90, 10)}},
        {"between the cells' line and nothing to its right: the last cell left of it", {900, 110}, {2, QPointF(200, 10)}},
        {"left of both cells: the first", {2, 110}, {1, QPointF(0, 10)}},
        {"in the gap above the table", {40, 95}, {1, std::nullopt}},
        {"above every block", {40, 0}, {0, std::nullopt}},
        {"below every block: past the row's end", {40, 400}, {4, std::nullopt}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(agentSelectionHit(reply, c.at), c.hit) << c.name;
    EXPECT_EQ(agentSelectionHit({}, QPointF(5, 5)), (AgentSelectionHit{0, std::nullopt})) << "a row without text";
}

TEST(AgentMessageListSelection, BlocksAreOrderedTopToBottomThenLeftToRight)
{
    // The lengths 0 to 3 serve as labels for the expected positions.
    QList<AgentSelectableBlock> blocks{{QRectF(210, 100.3, 200, 20), 2}, {QRectF(10, 130, 700, 60), 3},
                                       {QRectF(10, 100, 200, 20), 1}, {QRectF(10, 50, 700, 40), 0}};
    agentSortSelectableBlocks(blocks);
    QList<int> order;
    for (const AgentSelectableBlock &block : blocks)
        order << block.length;
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3})) << "cells within half a pixel share a line";
}

TEST(AgentMessageListSelection, ADragSelectsEveryBlockBetweenItsEndsInEitherDirection)
{
    const auto rows = rowsOf(conversation());
    struct Case {
        const char *name;
        AgentSelectionPoint from;
        AgentSelectionPoint to;
        QList<AgentSelectionRange> ranges;
    };
    // Points are row, block, offset; ranges are row, block, start, end. The ends are put in order
    // first, so a backward drag gives the same ranges. Blocks between the ends are taken whole,
    // and empty ranges are left out: ending at offset 0 of the first cell adds nothing for it.
    // Block 1 of the prompt's row lies past its single block, so that row adds nothing either.
    const Case cases[] = {
        {"within one block", {1, 0, 3}, {1, 0, 9}, {{1, 0, 3, 9}}},
        {"within one block, dragged backwards", {1, 0, 9}, {1, 0, 3}, {{1, 0, 3, 9}}},
        {"a click without a drag selects nothing", {1, 0, 4}, {1, 0, 4}, {}},
        {"from the prompt into the reply",
         {0, 0, 5},
         {1, 0, 20},
         {{0, 0, 5, 12}, {1, 0, 0, 20}}},
        {"from the reply back up into the prompt",
         {1, 0, 20},
         {0, 0, 5},
         {{0, 0, 5, 12}, {1, 0, 0, 20}}},
        {"across the whole conversation into the row without text",
         {0, 0, 0},
         {2, 0, 0},
         {{0, 0, 0, 12}, {1, 0, 0, 80}, {1, 1, 0, 5}, {1, 2, 0, 7}, {1, 3, 0, 30}}},
        {"ending in the gap before the table",
         {1, 0, 70},
         {1, 1, 0},
         {{1, 0, 70, 80}}},
        {"starting past the end of the prompt's row",
         {0, 1, 0},
         {1, 1, 3},
         {{1, 0, 0, 80}, {1, 1, 0, 3}}},
        {"an offset beyond a block's text (it shrank) is clamped",
         {1, 3, 10},
         {1, 3, 500},
         {{1, 3, 10, 30}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(agentSelectionRanges(c.from, c.to, rows), c.ranges) << c.name;
}

TEST(AgentMessageListSelection, CopiedTextKeepsTheOrderAndTheBreaksBetweenBlocksAndMessages)
{
    const QList<AgentSelectedPiece> pieces{
        {0, QRectF(400, 10, 300, 20), QStringLiteral("检查节点")},
        {1, QRectF(10, 50, 700, 40), QStringLiteral("Publishes at 10 Hz.")},
        {1, QRectF(10, 100, 200, 20), QStringLiteral("topic")},
        {1, QRectF(210, 100.2, 200, 20), QStringLiteral("rate")},
        {1, QRectF(10, 130, 700, 60), QStringLiteral("rate = 10")},
        {2, QRectF(10, 200, 700, 20), QStringLiteral("完成")},
    };
    // A tab joins pieces on one line (tops 100 and 100.2), a newline separates blocks of the same
    // row, and a blank line separates rows.
    EXPECT_EQ(agentSelectionText(pieces),
              QStringLiteral("检查节点\n\nPublishes at 10 Hz.\ntopic\trate\nrate = 10\n\n完成"));
    EXPECT_EQ(agentSelectionText({}), QString());
}

} // namespace
