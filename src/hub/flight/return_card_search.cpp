/*
 * Polls for a card without blocking: each frame callback measures once, then either reports the
 * result or queues the next attempt.
 */
#include "hub/flight/return_card_search.h"

#include <memory>

std::optional<QRectF> visibleReturnRect(const std::optional<QRectF> &rect, const QSizeF &window)
{
    if (!rect || rect->width() <= 0 || rect->height() <= 0)
        return std::nullopt;
    const QRectF inside = rect->intersected(QRectF(QPointF(0, 0), window));
    if (inside.width() <= 0 || inside.height() <= 0)
        return std::nullopt;
    const double area = rect->width() * rect->height();
    // A 200 x 100 card showing 100 of its width passes, while one showing 99 fails.
    if (inside.width() * inside.height() < area / 2)
        return std::nullopt;
    return rect;
}

namespace {

void seekAfterFrame(std::shared_ptr<const ReturnCardSearch> search, int attempts)
{
    search->afterNextFrame([search, attempts] {
        if (search->stillWanted && !search->stillWanted())
            return;
        const std::optional<QRectF> card = visibleReturnRect(search->measure(), search->windowSize());
        // Attempts count from 0, so the 20th measurement is the last and may report an empty
        // result.
        if (card || attempts + 1 >= ReturnCardSearch::kMaxFrames) {
            search->done(card);
            return;
        }
        seekAfterFrame(search, attempts + 1);
    });
}

} // namespace

void ReturnCardSearch::start() const
{
    // The shared copy keeps the callbacks alive after the caller's struct is gone.
    seekAfterFrame(std::make_shared<const ReturnCardSearch>(*this), 0);
}
