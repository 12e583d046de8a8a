/*
 * Holds scrolled-off lines in a ring: push writes behind the newest line or, once full, over the
 * oldest, while popNewest hands the newest back. dropped_ counts what left at the front.
 */
#include "workbench/terminal/terminal_scrollback.h"

#include <algorithm>

TerminalScrollback::TerminalScrollback(int capacity) : capacity_(std::max(1, capacity)) {}

void TerminalScrollback::push(const TerminalLine &line)
{
    // Slots are made as the ring fills, not all up front.
    if (ring_.size() < size_t(capacity_) && size_ == int(ring_.size()))
        ring_.emplace_back();
    TerminalLine *slot;
    if (size_ < capacity_) {
        slot = &ring_[slotOf(size_)];
        ++size_;
    } else {
        // The oldest slot becomes the newest: with capacity 3 and head_ 2, slot 2 is overwritten
        // and head_ wraps to 0.
        slot = &ring_[size_t(head_)];
        head_ = (head_ + 1) % capacity_;
        ++dropped_;
    }
    auto end = line.cells.begin() + std::min<qsizetype>(line.written, qsizetype(line.cells.size()));
    while (end != line.cells.begin() && (end - 1)->isBlank())
        --end;
    // assign() reuses the slot's allocation when it is large enough.
    slot->cells.assign(line.cells.begin(), end);
    slot->wrapped = line.wrapped;
    slot->written = int(slot->cells.size());
}

bool TerminalScrollback::popNewest(TerminalLine &into)
{
    if (size_ == 0)
        return false;
    TerminalLine &slot = ring_[slotOf(size_ - 1)];
    into.cells.assign(slot.cells.begin(), slot.cells.end());
    into.wrapped = slot.wrapped;
    into.written = int(into.cells.size());
    --size_;
    return true;
}

void TerminalScrollback::clear()
{
    // Cleared lines count as dropped, so later lines do not reuse their numbers.
    dropped_ += size_;
    head_ = 0;
    size_ = 0;
}
