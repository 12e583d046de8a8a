#pragma once

#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

// The card a return flight lands on counts only when at least half of it lies inside
// the window (a card scrolled mostly out of view would pull the flight off screen).
std::optional<QRectF> visibleReturnRect(const std::optional<QRectF> &rect, const QSizeF &window);

// Seeks the return card frame by frame: after each frame it measures the card and
// stops at the first visible one, or after kMaxFrames frames without one. The frame
// source and the measurement are handed in, so the search runs on a window or a test.
struct ReturnCardSearch {
    static constexpr int kMaxFrames = 20;

    std::function<void(std::function<void()>)> afterNextFrame;
    std::function<std::optional<QRectF>()> measure;
    std::function<QSizeF()> windowSize;
    // False once the return was given up (the view went away): the search stops silently.
    std::function<bool()> stillWanted;
    std::function<void(std::optional<QRectF>)> done;

    void start() const;
};
