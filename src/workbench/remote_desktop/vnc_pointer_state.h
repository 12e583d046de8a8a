#pragma once

#include <QHash>
#include <QPoint>
#include <QPointF>
#include <QSizeF>

class RfbInputSink;

// The pointer side of the desktop view driven by touch: the contact points down, the
// buttons held on the remote side and the position of the latest pointer event. One
// finger presses the left button where it lands and drags with it; a second finger
// releases it and turns the gesture into vertical scrolling, one wheel step for each
// move of a finger by 5 or more. Positions are the view's, mapped through the contain
// placement onto the remote screen. The state changes whether or not a sink takes the
// events.
class VncPointerState {
public:
    static constexpr double kScrollStep = 5;

    void setSink(RfbInputSink *sink) { sink_ = sink; }
    void setViewportSize(const QSizeF &size) { viewport_ = size; }

    // A pointer comes down: a touch presses `buttonMask` 1, a mouse its own buttons.
    void down(int id, const QPointF &position, int buttonMask);
    void move(int id, const QPointF &position);
    void up(int id, const QPointF &position);
    // The system took the pointer away: released where it was last seen.
    void cancel(int id);
    void cancelAll();
    // A pointer moving without contact: the remote pointer follows with the held buttons.
    void hover(const QPointF &position);
    // A mouse the view handles itself: only the held buttons and the position are noted.
    void noteMouse(const QPointF &position, int buttonMask);
    // The right button pressed and released at the last position.
    void rightClick();

    int buttonMask() const { return buttonMask_; }
    QPointF lastPosition() const { return lastPosition_; }
    qsizetype activePointers() const { return pointers_.size(); }

private:
    // The sink's screen point under a position of the view; only with a sink.
    QPoint remoteAt(const QPointF &position) const;
    void sendPointer(const QPointF &position, int buttonMask);
    // With the last pointer gone, the held buttons are let go at `position`.
    void releaseAfterLast(const QPointF &position);

    RfbInputSink *sink_ = nullptr;
    QSizeF viewport_;
    QHash<int, QPointF> pointers_;
    int buttonMask_ = 0;
    QPointF lastPosition_;
};
