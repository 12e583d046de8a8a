/*
 * Connects a camera preview process to a drawable item: the item watches the preview's frame
 * signal and fetches the current image when it has to draw.
 */
#pragma once

#include "lerobot/experience/lerobot_camera_preview_process.h"
#include "lerobot/experience/lerobot_frame_item.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The newest frame of a camera preview filling the item (cropped to cover it).
class LeRobotCameraFrame : public LeRobotFrameItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LeRobotCameraPreviewProcess *preview READ preview WRITE setPreview NOTIFY previewChanged)

public:
    explicit LeRobotCameraFrame(QQuickItem *parent = nullptr);

    LeRobotCameraPreviewProcess *preview() const { return preview_; }
    void setPreview(LeRobotCameraPreviewProcess *preview);

Q_SIGNALS:
    void previewChanged();

protected:
    QImage currentFrame() const override;

private:
    // Not owned; QPointer turns null when the preview is destroyed, so currentFrame() then returns
    // a null image.
    QPointer<LeRobotCameraPreviewProcess> preview_;
};
