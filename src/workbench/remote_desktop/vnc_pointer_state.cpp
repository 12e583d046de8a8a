/*
 * Follows the fingers by id and turns them into button, drag and scroll events for the sink. The
 * number of fingers down picks the mode: one drags with its button, two or more scroll. Each
 * change is recorded before or regardless of sending, so the state stays right without a sink.
 */
#include "workbench/remote_desktop/vnc_pointer_state.h"

#include "workbench/remote_desktop/rfb_input_sink.h"
#include "workbench/remote_desktop/vnc_pointer_mapping.h"

#include <cmath>

QPoint VncPointerState::remoteAt(const QPointF &position) const
{
    // Dereferences the sink unchecked, so callers test sink_ first.
    const QSize screen = sink_->screenSize();
    return VncPointerMapping::toFramebuffer(position, viewport_, screen.width(), screen.height());
}

void VncPointerState::sendPointer(const QPointF &position, int buttonMask)
{
    if (!sink_)
        return;
    const QPoint remote = remoteAt(position);
    sink_->sendPointer(remote.x(), remote.y(), buttonMask);
}

void VncPointerState::releaseAfterLast(const QPointF &position)
{
    // The mask is already 0 after a two-finger gesture, so lifting those fingers sends no second
    // release.
    if (pointers_.isEmpty() && buttonMask_ != 0) {
        sendPointer(position, 0);
        buttonMask_ = 0;
    }
}

void VncPointerState::down(int id, const QPointF &position, int buttonMask)
{
    pointers_.insert(id, position);
    lastPosition_ = position;
    if (pointers_.size() == 1) {
        buttonMask_ = buttonMask;
        sendPointer(position, buttonMask_);
    } else if (pointers_.size() == 2) {
        // The second finger turns the gesture into a scroll: nothing stays pressed.
        sendPointer(position, 0);
        buttonMask_ = 0;
    }
}

void VncPointerState::move(int id, const QPointF &position)
{
    lastPosition_ = position;
    const auto known = pointers_.find(id);
    // A pointer the view never saw come down is not made active by moving.
    if (known == pointers_.end())
        return;
    const QPointF previous = *known;
    *known = position;
    // When one of two fingers lifts, the other falls to the branch below with mask 0 and sends
    // nothing: it does not resume dragging.
    if (pointers_.size() >= 2) {
        // Each finger on its own, between two of its successive moves; no remainder is kept.
        const double dy = position.y() - previous.y();
        // A move from y = 100 to 94 gives -6 and one step with the flag true, as for a wheel
        // turned away. A move by 3 sends nothing, yet becomes the start of the next comparison.
        if (std::abs(dy) >= kScrollStep && sink_) {
            const QPoint remote = remoteAt(position);
            sink_->sendScroll(remote.x(), remote.y(), dy < 0);
        }
    } else if (buttonMask_ != 0) {
        sendPointer(position, buttonMask_);
    }
}

void VncPointerState::up(int id, const QPointF &position)
{
    pointers_.remove(id);
    lastPosition_ = position;
    releaseAfterLast(position);
}

void VncPointerState::cancel(int id)
{
    pointers_.remove(id);
    releaseAfterLast(lastPosition_);
}

void VncPointerState::cancelAll()
{
    // The ids are copied first because cancel() removes entries from the hash being walked.
    const QList<int> ids = pointers_.keys();
    for (const int id : ids)
        cancel(id);
}

void VncPointerState::hover(const QPointF &position)
{
    lastPosition_ = position;
    sendPointer(position, buttonMask_);
}

void VncPointerState::noteMouse(const QPointF &position, int buttonMask)
{
    lastPosition_ = position;
    buttonMask_ = buttonMask;
}

void VncPointerState::rightClick()
{
    // Mask 4 is the right button alone and 0 lets go of everything; buttonMask_ itself is left as
    // it was.
    sendPointer(lastPosition_, 4);
    sendPointer(lastPosition_, 0);
}
