/*
 * Declares a QML item that shows the current image of a preview object, which it watches without
 * owning.
 */
#pragma once

#include "lerobot/experience/lerobot_episode_preview_process.h"
#include "lerobot/experience/lerobot_frame_item.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The episode preview's newest frame, whole inside the item.
class LeRobotEpisodeFrame : public LeRobotFrameItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LeRobotEpisodePreviewProcess *preview READ preview WRITE setPreview NOTIFY previewChanged)

public:
    explicit LeRobotEpisodeFrame(QQuickItem *parent = nullptr);

    LeRobotEpisodePreviewProcess *preview() const { return preview_; }
    void setPreview(LeRobotEpisodePreviewProcess *preview);

Q_SIGNALS:
    void previewChanged();

protected:
    QImage currentFrame() const override;

private:
    // Turns null by itself when the preview is destroyed, after which currentFrame gives an empty
    // image.
    QPointer<LeRobotEpisodePreviewProcess> preview_;
};
