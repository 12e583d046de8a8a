#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <compare>
#include <functional>
#include <optional>

// The geometry of a selection that runs across the rows of the message list, apart from
// Qt Quick: each row holds read-only text blocks in reading order (top to bottom, then
// left to right), and a place in the list is a row, a block of that row and a character
// offset in it. A block index equal to the row's block count is the place after its
// last block (the whole row lies before it).

// One read-only text block: where it lies (in the list's content coordinates) and how
// many characters it holds.
struct AgentSelectableBlock {
    QRectF rect;
    int length = 0;
};

struct AgentSelectionPoint {
    int row = 0;
    int block = 0;
    int offset = 0;
    auto operator<=>(const AgentSelectionPoint &) const = default;
};

// Where a pointer falls in one row's blocks. With `local` set it is inside `block`, and
// the block itself tells the character at that point (its own coordinates); else it is
// the start of `block` (a gap before it, or past the row's end).
struct AgentSelectionHit {
    int block = 0;
    std::optional<QPointF> local;
    bool operator==(const AgentSelectionHit &) const = default;
};

// The selected characters of one block: [from, to).
struct AgentSelectionRange {
    int row = 0;
    int block = 0;
    int from = 0;
    int to = 0;
    bool operator==(const AgentSelectionRange &) const = default;
};

// Sorts one row's blocks into reading order: by top (blocks whose tops lie within half a
// pixel share a line, as the cells of a table row do), then by left.
void agentSortSelectableBlocks(QList<AgentSelectableBlock> &blocks);
bool agentSelectableBlockBefore(const QRectF &a, const QRectF &b);

// The place a pointer at p (content coordinates) falls on among a row's ordered blocks.
// On the level of one or more blocks it lands in the last of them that starts left of
// p (else the first of them), clamped into that block; between blocks it is the start of
// the next one.
AgentSelectionHit agentSelectionHit(const QList<AgentSelectableBlock> &row, QPointF p);

// The selected part of every block between two places, in reading order, whichever of
// the two comes first; blocks with nothing selected are left out. blocksOf(row) gives a
// row's ordered blocks.
QList<AgentSelectionRange> agentSelectionRanges(AgentSelectionPoint a, AgentSelectionPoint b,
                                                const std::function<QList<AgentSelectableBlock>(int row)> &blocksOf);

// One selected piece for the clipboard: its text, its row and where its block lies.
struct AgentSelectedPiece {
    int row = 0;
    QRectF rect;
    QString text;
};

// The pieces joined in order: a tab between blocks on one line (table cells), a line feed
// between blocks of one row, an empty line between rows (messages).
QString agentSelectionText(const QList<AgentSelectedPiece> &pieces);
