/*
 * Paints the client's latest frame through a scene graph image node and turns Qt input events into
 * remote pointer, scroll and key events. A change in the client schedules a repaint, and
 * updatePaintNode then fetches the frame and uploads it if it is new. Mouse and hover events are
 * sent from here, with pointer_ holding the buttons and position, while touches go through
 * pointer_, which sends to the client itself. Keys are remembered by physical key from press to
 * release. Painting and mouse input use the same contain placement, so a click lands on the pixel
 * drawn under it.
 */
#include "workbench/remote_desktop/vnc_framebuffer_item.h"

#include "workbench/remote_desktop/rfb_client.h"
#include "workbench/remote_desktop/vnc_key_mapping.h"
#include "workbench/remote_desktop/vnc_pointer_mapping.h"

#include <QCursor>
#include <QQuickWindow>
#include <QSGImageNode>

VncFramebufferItem::VncFramebufferItem(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    setFlag(ItemIsFocusScope, false);
    setActiveFocusOnTab(false);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::MiddleButton | Qt::RightButton);
    setAcceptHoverEvents(true);
    setAcceptTouchEvents(true);
    setCursor(Qt::ArrowCursor);
}

VncFramebufferItem::~VncFramebufferItem() { QObject::disconnect(clientChanges_); }

void VncFramebufferItem::setClient(RfbClient *client)
{
    if (client_ == client)
        return;
    QObject::disconnect(clientChanges_);
    client_ = client;
    // A new client starts from no touch and no button held.
    pointer_ = VncPointerState();
    // The fresh state has an empty viewport, which would map every position to (0, 0) until the
    // next geometry change, so the present size is handed over at once.
    pointer_.setViewportSize(size());
    pointer_.setSink(client);
    if (client) {
        clientChanges_ = connect(client, &RfbClient::changed, this, &QQuickItem::update);
        // pointer_ holds a plain pointer to its sink, so it must be cleared when the client dies.
        // client_ is already null by then if this client was still in use; if another has replaced
        // it, the new sink is left alone.
        connect(client, &QObject::destroyed, this, [this, client] {
            if (client_ == nullptr || client_ == client)
                pointer_.setSink(nullptr);
        });
    }
    update();
    Q_EMIT clientChanged();
}

bool VncFramebufferItem::clientConnected() const
{
    return client_ && client_->state() == RfbConnectionState::Connected;
}

QSGNode *VncFramebufferItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    const QImage frame = client_ ? client_->frame() : QImage();
    const QRectF target = VncPointerMapping::containRect(size(), frame.width(), frame.height());
    if (frame.isNull() || target.isEmpty()) {
        // Returning null tells Qt Quick that the item has no node any more, so the old one is
        // deleted here. The zeroed key goes with its texture.
        delete oldNode;
        paintedFrameKey_ = 0;
        return nullptr;
    }
    auto *node = static_cast<QSGImageNode *>(oldNode);
    if (!node) {
        node = window()->createImageNode();
        // With ownership set, the node deletes its old texture when a new one replaces it and the
        // last one when it is destroyed itself.
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        node->setMipmapFiltering(QSGTexture::None);
    }
    // QImage's cache key changes when the picture is modified or replaced. A repaint caused only
    // by a resize therefore keeps the texture and just moves the rectangle.
    if (frame.cacheKey() != paintedFrameKey_ || !node->texture()) {
        node->setTexture(window()->createTextureFromImage(frame));
        paintedFrameKey_ = frame.cacheKey();
    }
    node->setRect(target);
    node->setSourceRect(QRectF(QPointF(0, 0), frame.size()));
    return node;
}

void VncFramebufferItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // Each of these changes may be the one that makes the item ready for focus, so each queues a
    // try; the conditions are checked when the try runs.
    if (change == ItemVisibleHasChanged || change == ItemEnabledHasChanged || change == ItemSceneChange)
        QMetaObject::invokeMethod(this, &VncFramebufferItem::takeFocusOnFirstShow, Qt::QueuedConnection);
}

// Runs once the scene has settled: taken while a Loader is still placing the item,
// the focus lands inside a focus scope that is left without focus, and the window
// keeps pointing at the item after it is gone.
void VncFramebufferItem::takeFocusOnFirstShow()
{
    if (shownOnce_ || !window() || !isVisible() || !isEnabled())
        return;
    // Set only once all conditions hold, so a try that came too early leaves the next change free
    // to try again. Later hiding and showing does not take the focus back.
    shownOnce_ = true;
    forceActiveFocus(Qt::OtherFocusReason);
}

void VncFramebufferItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    pointer_.setViewportSize(newGeometry.size());
    update();
}

void VncFramebufferItem::sendPointerAt(const QPointF &position, bool onlyIfMoved)
{
    if (!client_)
        return;
    const QPoint remote = VncPointerMapping::toFramebuffer(position, size(), client_->framebufferWidth(),
                                                           client_->framebufferHeight());
    // The mask comes from pointer_, not from the event, so the handlers call noteMouse before this
    // method.
    const int buttonMask = pointer_.buttonMask();
    // Compared in remote pixels: on a picture drawn at half size, a move too small to reach
    // another remote pixel is dropped. A changed button mask is sent even at the same place.
    if (onlyIfMoved && lastPointer_ && lastPointer_->first == remote && lastPointer_->second == buttonMask)
        return;
    lastPointer_ = std::make_pair(remote, buttonMask);
    client_->sendPointer(remote.x(), remote.y(), buttonMask);
}

void VncFramebufferItem::mousePressEvent(QMouseEvent *event)
{
    forceActiveFocus(Qt::MouseFocusReason);
    pointer_.noteMouse(event->position(), VncPointerMapping::buttonMask(event->buttons()));
    sendPointerAt(event->position());
    event->accept();
}

void VncFramebufferItem::mouseMoveEvent(QMouseEvent *event)
{
    pointer_.noteMouse(event->position(), VncPointerMapping::buttonMask(event->buttons()));
    sendPointerAt(event->position());
    event->accept();
}

void VncFramebufferItem::mouseReleaseEvent(QMouseEvent *event)
{
    // buttons() no longer holds the released button.
    pointer_.noteMouse(event->position(), VncPointerMapping::buttonMask(event->buttons()));
    sendPointerAt(event->position());
    event->accept();
}

void VncFramebufferItem::hoverMoveEvent(QHoverEvent *event)
{
    // Qt Quick repeats hover events on every animated frame without any movement;
    // only a pointer that moved is sent.
    pointer_.noteMouse(event->position(), pointer_.buttonMask());
    sendPointerAt(event->position(), true);
    event->accept();
}

void VncFramebufferItem::wheelEvent(QWheelEvent *event)
{
    if (!client_)
        return;
    // Qt's delta is positive when the wheel turns away from the user: a step up. Only
    // the direction counts; a purely sideways scroll is a step down.
    const int vertical = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
    // The scroll goes to the pixel under the wheel event, whatever position pointer_ last noted.
    const QPoint remote = VncPointerMapping::toFramebuffer(event->position(), size(), client_->framebufferWidth(),
                                                           client_->framebufferHeight());
    client_->sendScroll(remote.x(), remote.y(), vertical > 0);
    event->accept();
}

void VncFramebufferItem::touchEvent(QTouchEvent *event)
{
    if (event->type() == QEvent::TouchCancel) {
        // A cancelled sequence brings no releases for its points, so the fingers are dropped here
        // and a button still held is let go on the remote side.
        pointer_.cancelAll();
        event->accept();
        return;
    }
    // Every touch is ours, also on the bands beside the picture; none becomes a mouse.
    for (const QEventPoint &point : event->points()) {
        switch (point.state()) {
        case QEventPoint::Pressed:
            // Mask 1 is the left button. pointer_ decides whether this is a press or, as a second
            // finger, the start of scrolling.
            pointer_.down(point.id(), point.position(), 1);
            break;
        case QEventPoint::Updated:
            pointer_.move(point.id(), point.position());
            break;
        case QEventPoint::Released:
            pointer_.up(point.id(), point.position());
            break;
        default:
            break;
        }
    }
    event->accept();
}

// Another item or the window has taken the touch over, so no release will arrive for the fingers
// that are down.
void VncFramebufferItem::touchUngrabEvent() { pointer_.cancelAll(); }

void VncFramebufferItem::rightClick() { pointer_.rightClick(); }

bool VncFramebufferItem::settleUnsentKey(QKeyEvent *event, quint64 key)
{
    if (!clientConnected()) {
        // Ignoring the event lets it travel on to the parent items while there is no connection.
        event->ignore();
        return true;
    }
    if (event->isAutoRepeat()) {
        // A held key repeating (X11 repeats as release and press pairs): nothing more
        // to send, but it is ours.
        event->setAccepted(heldKeys_.contains(key));
        return true;
    }
    return false;
}

void VncFramebufferItem::keyPressEvent(QKeyEvent *event)
{
    const quint64 key = VncKeyMapping::physicalKey(*event);
    if (settleUnsentKey(event, key))
        return;
    const quint32 keysym = VncKeyMapping::keysymFor(*event);
    // Without a keysym there is nothing to send or to remember, and the key stays available to the
    // rest of the interface.
    if (keysym == 0) {
        event->ignore();
        return;
    }
    // Stored for the release, whose own text may differ by then. Inserting again for the same
    // physical key replaces the older keysym.
    heldKeys_.insert(key, keysym);
    client_->sendKey(keysym, true);
    event->accept();
}

void VncFramebufferItem::keyReleaseEvent(QKeyEvent *event)
{
    const quint64 key = VncKeyMapping::physicalKey(*event);
    if (settleUnsentKey(event, key))
        return;
    // Example: Shift+A sends 65 ('A'). If Shift is let go first, the release of A carries 'a', 97,
    // but the stored 65 is sent, so the remote side does not keep 'A' held. The event's own keysym
    // serves only when no press was recorded.
    const quint32 keysym = heldKeys_.contains(key) ? heldKeys_.take(key) : VncKeyMapping::keysymFor(*event);
    if (keysym == 0) {
        event->ignore();
        return;
    }
    client_->sendKey(keysym, false);
    event->accept();
}
