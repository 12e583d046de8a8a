/*
 * Computes where each rail card is drawn while cards open, close, change order or are dragged. A
 * motion blends from_ and fromGaps_, the shares and gaps at its start, with targets derived from
 * entries_ and weights_, while shifts_ holds leftover offsets that fade to zero. layout() produces
 * a frame and records the height, natural tops and slot heights that the divider and reorder
 * methods read, so it must run before them and again after each step. Before a motion restarts,
 * the picture as drawn has to be captured, because resetting the progress loses it.
 */
#include "agent/panel/agent_rail_layout.h"

#include "ui/motion/orvex_page_motion.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

double weightOf(const QHash<QString, double> &weights, const QString &id) { return weights.value(id, 1.0); }

QStringList idsOf(const QList<AgentRailEntry> &entries)
{
    QStringList ids;
    for (const AgentRailEntry &entry : entries)
        ids << entry.id;
    return ids;
}

// An id missing from the list counts as closed, so adding or removing an open card is a change of
// the open set.
bool isOpen(const QList<AgentRailEntry> &entries, const QString &id)
{
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&id](const AgentRailEntry &entry) { return entry.id == id && entry.open; });
}

} // namespace

AgentRailLayout::AgentRailLayout(QList<AgentRailEntry> entries) : entries_(std::move(entries))
{
    // Start and target are equal, so the first frames show the cards at rest.
    from_ = targets();
    fromGaps_ = gapAboveIn(entries_, from_);
}

QHash<QString, double> AgentRailLayout::sharesFor(const QList<AgentRailEntry> &entries,
                                                  const QHash<QString, double> &weights)
{
    double sum = 0;
    for (const AgentRailEntry &entry : entries)
        if (entry.open)
            sum += weightOf(weights, entry.id);
    // With no open card the sum is 0, and dividing by 1 avoids a division by zero. Open weights of
    // 1 and 3 give shares of 0.25 and 0.75.
    const double divisor = sum > 0 ? sum : 1;
    QHash<QString, double> shares;
    for (const AgentRailEntry &entry : entries)
        shares.insert(entry.id, entry.open ? weightOf(weights, entry.id) / divisor : 0.0);
    return shares;
}

QHash<QString, double> AgentRailLayout::gapAboveIn(const QList<AgentRailEntry> &entries,
                                                   const QHash<QString, double> &shares)
{
    QHash<QString, double> gaps;
    bool earlier = false;
    for (const AgentRailEntry &entry : entries) {
        // Visibility follows the share passed in, not the open flag, so with eased shares a card
        // still closing keeps its gap.
        const bool visible = shares.value(entry.id) > 0;
        gaps.insert(entry.id, visible && earlier ? kGap : 0.0);
        earlier = earlier || visible;
    }
    return gaps;
}

QHash<QString, double> AgentRailLayout::layoutTops(const QList<AgentRailEntry> &entries,
                                                   const QHash<QString, double> &shares,
                                                   const QHash<QString, double> &gaps, double height)
{
    double gapSum = 0;
    for (const AgentRailEntry &entry : entries)
        gapSum += gaps.value(entry.id);
    // At height 610 with one gap of 10 and two equal shares, 600 is left to share and the tops are
    // 0 and 310. A rail shorter than its gaps gives cards of zero height, not negative ones.
    const double available = std::max(0.0, height - gapSum);
    QHash<QString, double> tops;
    double y = 0;
    for (const AgentRailEntry &entry : entries) {
        const double top = y + gaps.value(entry.id);
        tops.insert(entry.id, top);
        y = top + available * shares.value(entry.id);
    }
    return tops;
}

double AgentRailLayout::reveal(double current, double from, double target)
{
    double r = 1;
    // A closing card is measured against the share it started with, an opening one against the
    // share it will reach: closing from 0.5 and now at 0.3 gives 0.6. A card that merely changes
    // size stays at 1.
    if (target <= 0 && from > 0)
        r = current / from;
    else if (from <= 0 && target > 0)
        r = current / target;
    return std::clamp(r, 0.0, 1.0);
}

double AgentRailLayout::railWidthIn(double railWidth, double bodyWidth)
{
    // std::clamp needs an upper bound no lower than the lower one. A body of 500 would give 250,
    // so the minimum of 288 wins there; a body of 1000 caps the rail at 500.
    return std::clamp(railWidth, kMinRailWidth, std::max(kMinRailWidth, bodyWidth / 2));
}

bool AgentRailLayout::setEntries(QList<AgentRailEntry> entries)
{
    QSet<QString> ids;
    // Ids from both lists are compared, so cards that appear or vanish are checked too.
    for (const AgentRailEntry &entry : std::as_const(entries_))
        ids.insert(entry.id);
    for (const AgentRailEntry &entry : std::as_const(entries))
        ids.insert(entry.id);
    const bool openChanged = std::any_of(ids.cbegin(), ids.cend(), [&](const QString &id) {
        return isOpen(entries_, id) != isOpen(entries, id);
    });
    const bool orderChanged = idsOf(entries_) != idsOf(entries);
    if (!openChanged && !orderChanged) {
        entries_ = std::move(entries);
        return false;
    }
    // Must come before restartMotion(), while the progress still tells how much of each shift is
    // left.
    foldShifts();
    if (openChanged) {
        // What is drawn now, toward the old targets, is where every card starts from.
        freezeDrawn();
        entries_ = std::move(entries);
    } else {
        // The old order's tops as drawn, the new order's with the same shares and its own
        // gaps: each card's shift puts it exactly where it was drawn.
        const QHash<QString, double> shown = easedToward(targets());
        // Has to be taken before entries_ is replaced, since drawnGaps() walks the current order.
        // The height is that of the last layout() call.
        const QHash<QString, double> oldTops = layoutTops(entries_, shown, drawnGaps(), lastHeight_);
        entries_ = std::move(entries);
        from_ = shown;
        fromGaps_ = gapAboveIn(entries_, shown);
        const QHash<QString, double> newTops = layoutTops(entries_, shown, fromGaps_, lastHeight_);
        // Each moved card glides from where it was drawn to its new place.
        for (const AgentRailEntry &entry : std::as_const(entries_)) {
            // The dragged card is placed by dragTop_, so a shift would play no part until
            // endReorder() sets one.
            if (draggingId_ == entry.id)
                continue;
            // With two cards of 300 at tops 0 and 310 swapping places at rest, the first gets 0 -
            // 310 = -310 and the second 310 - 0 = 310, so both are first drawn where they were.
            // Any unfinished shift is carried along.
            const double shift = oldTops.value(entry.id) + shifts_.value(entry.id) - newTops.value(entry.id);
            if (std::abs(shift) > kShiftTolerance)
                shifts_.insert(entry.id, shift);
            else
                shifts_.remove(entry.id);
        }
    }
    restartMotion();
    return true;
}

void AgentRailLayout::setProgress(double progress) { progress_ = std::clamp(progress, 0.0, 1.0); }

double AgentRailLayout::easedT() const
{
    static const QEasingCurve curve = OrvexPageMotion::pageCurve();
    return curve.valueForProgress(progress_);
}

QHash<QString, double> AgentRailLayout::easedToward(const QHash<QString, double> &targets) const
{
    const double t = easedT();
    QHash<QString, double> shares;
    // An id without a target eases to 0, and the loop below lets an id without a start grow from
    // 0. When a second card opens beside a single one, halfway the shares are 0.75 and 0.25, so
    // the rail stays filled.
    for (auto it = from_.cbegin(); it != from_.cend(); ++it)
        shares.insert(it.key(), it.value() + (targets.value(it.key()) - it.value()) * t);
    for (auto it = targets.cbegin(); it != targets.cend(); ++it)
        if (!from_.contains(it.key()))
            shares.insert(it.key(), it.value() * t);
    return shares;
}

QHash<QString, double> AgentRailLayout::drawnGaps() const
{
    const double t = easedT();
    const QHash<QString, double> goal = gapAboveIn(entries_, targets());
    QHash<QString, double> gaps;
    for (const AgentRailEntry &entry : entries_) {
        const double from = fromGaps_.value(entry.id);
        gaps.insert(entry.id, from + (goal.value(entry.id) - from) * t);
    }
    return gaps;
}

void AgentRailLayout::freezeDrawn()
{
    // Both values depend on the current progress, so this has to run before restartMotion(); with
    // the progress at 0 it would return the old start.
    fromGaps_ = drawnGaps();
    from_ = easedToward(targets());
}

double AgentRailLayout::openWeightSum() const
{
    double sum = 0;
    for (const AgentRailEntry &entry : entries_)
        if (entry.open)
            sum += weightOf(weights_, entry.id);
    return sum;
}

void AgentRailLayout::foldShifts()
{
    // Layout draws a shift times this factor. Storing the product keeps the card in place when the
    // factor returns to 1; at rest the factor is 0 and the shifts are erased.
    const double remaining = 1 - easedT();
    for (auto it = shifts_.begin(); it != shifts_.end();) {
        it.value() *= remaining;
        if (std::abs(it.value()) > kShiftTolerance)
            ++it;
        else
            it = shifts_.erase(it);
    }
}

void AgentRailLayout::restartMotion()
{
    progress_ = 0;
    // The count lets a caller notice a new motion even when the progress was already 0.
    ++motions_;
}

AgentRailFrame AgentRailLayout::layout(double railHeight)
{
    const QHash<QString, double> goal = targets();
    const QHash<QString, double> shown = easedToward(goal);
    const double t = easedT();
    lastHeight_ = railHeight;

    const QHash<QString, double> gaps = drawnGaps();
    double gapSum = 0;
    for (double gap : gaps)
        gapSum += gap;
    const double available = std::max(0.0, railHeight - gapSum);

    int openCount = 0;
    for (const AgentRailEntry &entry : std::as_const(entries_))
        openCount += entry.open ? 1 : 0;
    const bool reorderable = openCount >= 2;

    AgentRailFrame frame;
    std::optional<AgentRailSlot> dragged;
    double bottom = 0;
    std::optional<QString> previousOpen;
    for (const AgentRailEntry &entry : std::as_const(entries_)) {
        const double naturalTop = bottom + gaps.value(entry.id);
        const double height = available * shown.value(entry.id);
        // Stored without the shift: the reorder logic compares against a card's slot, not against
        // its place in mid-glide.
        naturalTops_.insert(entry.id, naturalTop);
        slotHeights_.insert(entry.id, height);
        bottom = naturalTop + height;

        // The shift applies in full at the start of a motion and is gone at its end.
        const double drawnTop = naturalTop + shifts_.value(entry.id) * (1 - t);
        AgentRailSlot slot;
        slot.id = entry.id;
        slot.height = height;
        slot.shown = height > kShiftTolerance;
        slot.interactive = entry.open;
        slot.reorderGrip = reorderable && entry.open;
        slot.reveal = reveal(shown.value(entry.id), from_.value(entry.id), goal.value(entry.id));
        if (draggingId_ == entry.id) {
            slot.dragged = true;
            // The upper bound is kept at 0 or more so the range stays valid when the card is as
            // tall as the rail.
            slot.top = std::clamp(dragTop_, 0.0, std::max(0.0, railHeight - height));
            dragged = slot;
        } else {
            slot.top = drawnTop;
            frame.cards.append(slot);
        }

        // Closed cards, even those still fading out, are passed over, so a divider joins the open
        // cards on either side of them.
        if (!entry.open)
            continue;
        const double gap = gaps.value(entry.id);
        // The grip reaches 3 beyond the gap on both sides: a gap of 10 above a card at 310 gives
        // top 297 and height 16. While a gap is still growing, the grip waits until it exceeds 6.
        if (previousOpen && !draggingId_ && gap > kDividerMinGap)
            frame.dividers.append({*previousOpen, entry.id, drawnTop - gap - 3, gap + 6, activeDivider_ == entry.id});
        previousOpen = entry.id;
    }
    if (dragged)
        frame.cards.append(*dragged);
    return frame;
}

void AgentRailLayout::updateDivider(const QString &upperId, const QString &lowerId, double delta)
{
    const double a = slotHeights_.value(upperId);
    const double b = slotHeights_.value(lowerId);
    const double pair = a + b;
    if (pair <= 0)
        return;
    // A pair too short for two minimum cards is split in half, which keeps the clamp range valid.
    // With two cards of 300 and a delta of 200, the upper one stops at 460 and the lower keeps
    // 140.
    const double least = std::min(kMinCardHeight, pair / 2);
    const double upper = std::clamp(a + delta, least, pair - least);
    double all = 0;
    for (double height : std::as_const(slotHeights_))
        all += height;
    if (all <= 0)
        return;
    // Only the two neighbours change; the weights keep their sum.
    const double sum = openWeightSum();
    // Converts a height back to a weight: 460 of 600 with a weight sum of 2 gives about 1.53, and
    // the neighbour gets about 0.47.
    weights_.insert(upperId, upper / all * sum);
    weights_.insert(lowerId, (pair - upper) / all * sum);
}

void AgentRailLayout::startReorder(const QString &id)
{
    draggingId_ = id;
    // Starts from the top as drawn, so a card grabbed in mid-glide does not jump. Its shift is now
    // part of dragTop_ and is removed.
    dragTop_ = naturalTops_.value(id) + shifts_.value(id) * (1 - easedT());
    shifts_.remove(id);
}

std::optional<QStringList> AgentRailLayout::updateReorder(const QString &id, double delta)
{
    const double height = slotHeights_.value(id);
    // The delta is the movement since the previous call, since dragTop_ accumulates it.
    dragTop_ = std::clamp(dragTop_ + delta, 0.0, std::max(0.0, lastHeight_ - height));
    QStringList open;
    QStringList closed;
    for (const AgentRailEntry &entry : std::as_const(entries_))
        (entry.open ? open : closed) << entry.id;
    qsizetype j = open.indexOf(id);
    // Only open cards can trade places; a closed or unknown id moves dragTop_ but yields no order.
    if (j < 0)
        return std::nullopt;
    bool moved = false;
    // A card swaps places once its top edge rises above the midpoint of the card above,
    // or its bottom edge sinks below the midpoint of the card below.
    while (delta < 0 && j > 0) {
        const QString &above = open[j - 1];
        // With cards of 300 at 0 and 310, the lower one swaps once its top is below 150, and the
        // upper one once its top exceeds 160, as its bottom then passes 460. The loops let one
        // large step pass several cards.
        if (dragTop_ >= naturalTops_.value(above) + slotHeights_.value(above) / 2)
            break;
        open.swapItemsAt(j - 1, j);
        --j;
        moved = true;
    }
    while (delta > 0 && j < open.size() - 1) {
        const QString &below = open[j + 1];
        if (dragTop_ + height <= naturalTops_.value(below) + slotHeights_.value(below) / 2)
            break;
        open.swapItemsAt(j, j + 1);
        ++j;
        moved = true;
    }
    if (!moved)
        return std::nullopt;
    // entries_ is left unchanged here; the new order takes effect when it comes back through
    // setEntries().
    return open + closed;
}

void AgentRailLayout::endReorder(const QString &id)
{
    foldShifts();
    freezeDrawn();
    // A card dropped at 140 whose slot is at 0 gets a shift of 140, which the new motion fades
    // out. It is added after foldShifts() so that it is not scaled down.
    const double offset = dragTop_ - naturalTops_.value(id);
    draggingId_.reset();
    if (std::abs(offset) > kShiftTolerance)
        shifts_.insert(id, offset);
    restartMotion();
}
