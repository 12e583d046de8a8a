/*
 * Paints a preview's latest image as one textured scene graph node. A new frame only sets a flag
 * and requests an update; updatePaintNode later fetches the image, obtains the node and fits its
 * rectangles to the item.
 */
#include "lerobot/experience/lerobot_frame_item.h"

#include "media/frame_texture_node.h"

#include <QMetaObject>
#include <QSGImageNode>

LeRobotFrameItem::LeRobotFrameItem(Scaling scaling, QQuickItem *parent) : QQuickItem(parent), scaling_(scaling)
{
    setFlag(ItemHasContents, true);
    setClip(true);
}

void LeRobotFrameItem::onFrame()
{
    frameDirty_ = true;
    update();
}

void LeRobotFrameItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The rectangles depend on the item's size, so a resize must repaint even without a new frame.
    update();
}

QSGNode *LeRobotFrameItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const QImage frame = currentFrame();
    const bool painting = frameDirty_ || !old; // a new node gets the frame too
    QSGImageNode *node = frameTextureNode(*this, old, frame, frameDirty_);
    if (!node)
        return nullptr;
    if (painting) {
        ++framesPainted_;
        // Painting can run on the render thread, so the signal is queued to the item's own thread.
        QMetaObject::invokeMethod(this, &LeRobotFrameItem::framePainted, Qt::QueuedConnection);
    }
    if (scaling_ == Scaling::Cover) {
        // The frame's middle part with the item's aspect.
        const QSizeF shown = size().scaled(QSizeF(frame.size()), Qt::KeepAspectRatio);
        // A 640x480 frame in a 400x400 item shows its middle 480x480, starting at x 80.
        node->setSourceRect(QRectF(QPointF((frame.width() - shown.width()) / 2, (frame.height() - shown.height()) / 2),
                                   shown));
        node->setRect(QRectF(QPointF(0, 0), size()));
    } else {
        // The whole frame, centred, as large as the item allows.
        const QSizeF shown = QSizeF(frame.size()).scaled(size(), Qt::KeepAspectRatio);
        node->setSourceRect(QRectF(QPointF(0, 0), QSizeF(frame.size())));
        // The same frame and item give 400x300 here, placed at y 50.
        node->setRect(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown));
    }
    return node;
}
