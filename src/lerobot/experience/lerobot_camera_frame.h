#pragma once

#include "lerobot/experience/lerobot_camera_preview_process.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The newest frame of a camera preview filling the item (cropped to cover it); each
// frame replaces the last without a gap.
class LeRobotCameraFrame : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LeRobotCameraPreviewProcess *preview READ preview WRITE setPreview NOTIFY previewChanged)
    Q_PROPERTY(int framesPainted READ framesPainted NOTIFY framePainted)

public:
    explicit LeRobotCameraFrame(QQuickItem *parent = nullptr);

    LeRobotCameraPreviewProcess *preview() const { return preview_; }
    void setPreview(LeRobotCameraPreviewProcess *preview);
    // Frames handed to the scene graph.
    int framesPainted() const { return framesPainted_; }

Q_SIGNALS:
    void previewChanged();
    void framePainted();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void onFrame();

    QPointer<LeRobotCameraPreviewProcess> preview_;
    bool frameDirty_ = false;
    int framesPainted_ = 0;
};
