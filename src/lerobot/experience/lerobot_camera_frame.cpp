/*
 * Ties the item to one preview: setPreview() subscribes to its frameChanged signal, and
 * currentFrame() gives a null image when no preview is set.
 */
#include "lerobot/experience/lerobot_camera_frame.h"

LeRobotCameraFrame::LeRobotCameraFrame(QQuickItem *parent) : LeRobotFrameItem(Scaling::Cover, parent) {}

void LeRobotCameraFrame::setPreview(LeRobotCameraPreviewProcess *preview)
{
    if (preview_ == preview)
        return;
    preview_ = preview;
    watch(preview, &LeRobotCameraPreviewProcess::frameChanged);
    Q_EMIT previewChanged();
}

QImage LeRobotCameraFrame::currentFrame() const
{
    return preview_ ? preview_->frame() : QImage();
}
