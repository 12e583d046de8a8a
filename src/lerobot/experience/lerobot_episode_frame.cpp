/*
 * Follows one preview's frameChanged signal and hands its newest image to the base class, or an
 * empty image when no preview is set.
 */
#include "lerobot/experience/lerobot_episode_frame.h"

LeRobotEpisodeFrame::LeRobotEpisodeFrame(QQuickItem *parent) : LeRobotFrameItem(Scaling::Fit, parent) {}

void LeRobotEpisodeFrame::setPreview(LeRobotEpisodePreviewProcess *preview)
{
    if (preview_ == preview)
        return;
    preview_ = preview;
    watch(preview, &LeRobotEpisodePreviewProcess::frameChanged);
    Q_EMIT previewChanged();
}

QImage LeRobotEpisodeFrame::currentFrame() const
{
    return preview_ ? preview_->frame() : QImage();
}
