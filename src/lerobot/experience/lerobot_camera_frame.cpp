#include "lerobot/experience/lerobot_camera_frame.h"

#include "media/frame_texture_node.h"

#include <QMetaObject>
#include <QSGImageNode>

LeRobotCameraFrame::LeRobotCameraFrame(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    setClip(true);
}

void LeRobotCameraFrame::setPreview(LeRobotCameraPreviewProcess *preview)
{
    if (preview_ == preview)
        return;
    if (preview_)
        preview_->disconnect(this);
    preview_ = preview;
    if (preview_)
        connect(preview_, &LeRobotCameraPreviewProcess::frameChanged, this, &LeRobotCameraFrame::onFrame);
    Q_EMIT previewChanged();
    onFrame();
}

void LeRobotCameraFrame::onFrame()
{
    frameDirty_ = true;
    update();
}

void LeRobotCameraFrame::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    update();
}

QSGNode *LeRobotCameraFrame::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const QImage frame = preview_ ? preview_->frame() : QImage();
    const bool painting = frameDirty_ || !old; // a new node gets the frame too
    QSGImageNode *node = frameTextureNode(*this, old, frame, frameDirty_);
    if (!node)
        return nullptr;
    if (painting) {
        ++framesPainted_;
        QMetaObject::invokeMethod(this, &LeRobotCameraFrame::framePainted, Qt::QueuedConnection);
    }
    // Cover: the frame's middle part with the item's aspect.
    const QSizeF shown = size().scaled(QSizeF(frame.size()), Qt::KeepAspectRatio);
    node->setSourceRect(QRectF(QPointF((frame.width() - shown.width()) / 2, (frame.height() - shown.height()) / 2),
                               shown));
    node->setRect(QRectF(QPointF(0, 0), size()));
    return node;
}
