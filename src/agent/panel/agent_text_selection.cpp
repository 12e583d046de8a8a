/*
 * Maps pointer positions to text blocks and a pair of selection points to ranges and copied text.
 * Blocks are put in reading order first, because hit testing and range building both go by their
 * index in the row. Copying then chooses separators by comparing the rows and positions of
 * neighbouring pieces.
 */
#include "agent/panel/agent_text_selection.h"

#include <algorithm>
#include <cmath>

namespace {

// Tops less than half a unit apart count as one line, so 10.0 and 10.4 are ordered by their left
// edges.
constexpr double kSameLine = 0.5;

bool sameLine(const QRectF &a, const QRectF &b) { return std::abs(a.top() - b.top()) < kSameLine; }

} // namespace

bool agentSelectableBlockBefore(const QRectF &a, const QRectF &b)
{
    if (!sameLine(a, b))
        return a.top() < b.top();
    return a.left() < b.left();
}

void agentSortSelectableBlocks(QList<AgentSelectableBlock> &blocks)
{
    // The stable sort keeps blocks at the same position in their given order.
    std::stable_sort(blocks.begin(), blocks.end(), [](const AgentSelectableBlock &a, const AgentSelectableBlock &b) {
        return agentSelectableBlockBefore(a.rect, b.rect);
    });
}

AgentSelectionHit agentSelectionHit(const QList<AgentSelectableBlock> &row, QPointF p)
{
    int level = -1; // the block chosen among those level with p
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QRectF &rect = row[i].rect;
        if (p.y() < rect.top() || p.y() > rect.bottom())
            continue;
        // The first block at this height is the fallback when p lies left of them all; after that
        // the last one starting at or before p wins, which needs the row sorted. With blocks at 0
        // to 40 and 60 to 100, x = 50 picks the first and is clamped to 40.
        if (level < 0 || rect.left() <= p.x())
            level = int(i);
    }
    if (level >= 0) {
        const QRectF &rect = row[level].rect;
        const QPointF local(std::clamp(p.x(), rect.left(), rect.right()) - rect.left(),
                            std::clamp(p.y(), rect.top(), rect.bottom()) - rect.top());
        return {level, local};
    }
    // Between lines or outside the row there is no local point, only the index of the next block
    // below, or the row's size if none follows.
    for (qsizetype i = 0; i < row.size(); ++i)
        if (row[i].rect.top() > p.y())
            return {int(i), std::nullopt};
    return {int(row.size()), std::nullopt};
}

QList<AgentSelectionRange> agentSelectionRanges(AgentSelectionPoint a, AgentSelectionPoint b,
                                                const std::function<QList<AgentSelectableBlock>(int row)> &blocksOf)
{
    // A drag may run backwards, so the points are ordered first.
    const AgentSelectionPoint start = std::min(a, b);
    const AgentSelectionPoint end = std::max(a, b);
    QList<AgentSelectionRange> ranges;
    if (start == end)
        return ranges;
    for (int row = start.row; row <= end.row; ++row) {
        const QList<AgentSelectableBlock> blocks = blocksOf(row);
        for (int block = 0; block < int(blocks.size()); ++block) {
            const AgentSelectionPoint first{row, block, 0};
            const AgentSelectionPoint last{row, block, blocks[block].length};
            if (last < start)
                continue;
            // Blocks come in ascending order, so none after this one can be selected either.
            if (end < first)
                return ranges;
            // From block 0 offset 5 to block 1 offset 3 of one row, with lengths 10 and 8, the
            // ranges are 5 to 10 and 0 to 3.
            const int from = start < first ? 0 : std::min(start.offset, blocks[block].length);
            const int to = last < end ? blocks[block].length : std::min(end.offset, blocks[block].length);
            // A selection that starts at the very end of a block takes nothing from it, so no
            // empty range is added.
            if (from < to)
                ranges.append({row, block, from, to});
        }
    }
    return ranges;
}

QString agentSelectionText(const QList<AgentSelectedPiece> &pieces)
{
    QString text;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            const AgentSelectedPiece &before = pieces[i - 1];
            // Rows are parted by a blank line, blocks side by side by a tab and stacked blocks by
            // a line feed, so table cells on one line copy as "a\tb".
            if (before.row != pieces[i].row)
                text += QStringLiteral("\n\n");
            else if (sameLine(before.rect, pieces[i].rect))
                text += u'\t';
            else
                text += u'\n';
        }
        text += pieces[i].text;
    }
    return text;
}
