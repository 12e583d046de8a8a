#pragma once

#include "media/mjpeg_stream_reader.h"

#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// A camera's MJPEG stream in Qt Quick: the newest picture fitted inside the item,
// aspect kept, the last one staying while the next loads. It reads only while active
// and visible, so a hidden panel costs nothing. Changes take effect at the next turn
// of the event loop, together.
class MjpegStreamView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY statusChanged)
    Q_PROPERTY(int decodedFrames READ decodedFrames NOTIFY frameShown)

public:
    enum class Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit MjpegStreamView(QQuickItem *parent = nullptr);

    QUrl source() const { return source_; }
    void setSource(const QUrl &source);
    bool active() const { return active_; }
    void setActive(bool active);
    // Ready once a picture shows; Error when the stream failed or ended without one.
    Status status() const;
    bool hasFrame() const { return !reader_.frame().isNull(); }
    int decodedFrames() const { return reader_.decodedFrames(); }
    const MjpegStreamReader &reader() const { return reader_; }
    // Opens the stream again now, also when the source is unchanged (a retry); the
    // picture on show stays until a new one arrives.
    Q_INVOKABLE void reconnect();

Q_SIGNALS:
    void sourceChanged();
    void activeChanged();
    void statusChanged();
    void frameShown();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void restart();
    void apply();

    MjpegStreamReader reader_;
    QUrl source_;
    bool active_ = true;
    bool reading_ = false;
    bool applyPending_ = false;
    QUrl readingUrl_;
    bool frameDirty_ = false;
};
