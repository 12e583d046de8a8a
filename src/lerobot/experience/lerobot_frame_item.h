#pragma once

#include <QImage>
#include <QQuickItem>

// A preview's newest frame drawn by the scene graph, each frame replacing the last
// without a gap: either covering the item (cropped) or fitting inside it whole.
class LeRobotFrameItem : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(int framesPainted READ framesPainted NOTIFY framePainted)

public:
    enum class Scaling { Cover, Fit };

    LeRobotFrameItem(Scaling scaling, QQuickItem *parent);

    // Frames handed to the scene graph.
    int framesPainted() const { return framesPainted_; }

Q_SIGNALS:
    void framePainted();

protected:
    virtual QImage currentFrame() const = 0;
    // Draws the source's frame now and each time the signal says a new one came.
    template <class Source, class Signal>
    void watch(Source *source, Signal frameChanged)
    {
        disconnect(watched_);
        watched_ = source ? connect(source, frameChanged, this, &LeRobotFrameItem::onFrame) : QMetaObject::Connection();
        onFrame();
    }

    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void onFrame();

    Scaling scaling_;
    QMetaObject::Connection watched_;
    bool frameDirty_ = false;
    int framesPainted_ = 0;
};
