#pragma once

#include "workbench/terminal/terminal_cell.h"

#include <vector>

// The lines that scrolled off the top of the screen, oldest first, up to a fixed count.
// The storage is a ring whose slots keep their allocations, so a long stream of output
// runs in constant memory once the ring is full.
class TerminalScrollback {
public:
    explicit TerminalScrollback(int capacity);

    int size() const { return size_; }
    int capacity() const { return capacity_; }
    // Lines dropped from the front since the start: with the index, a line's number.
    qint64 dropped() const { return dropped_; }

    const TerminalLine &at(int index) const { return ring_[slotOf(index)]; }

    // Keeps a copy of the line without its trailing blank cells; when full, the oldest
    // line goes.
    void push(const TerminalLine &line);
    // Takes the newest line back (a screen that grows shows it again).
    bool popNewest(TerminalLine &into);
    void clear();

private:
    size_t slotOf(int index) const { return size_t((head_ + index) % capacity_); }

    int capacity_;
    std::vector<TerminalLine> ring_;
    int head_ = 0;
    int size_ = 0;
    qint64 dropped_ = 0;
};
