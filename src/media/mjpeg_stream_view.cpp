#include "media/mjpeg_stream_view.h"

#include "media/frame_texture_node.h"

#include <QSGImageNode>

MjpegStreamView::MjpegStreamView(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    connect(&reader_, &MjpegStreamReader::frameChanged, this, [this] {
        const bool first = decodedFrames() == 1;
        frameDirty_ = true;
        update();
        if (first)
            Q_EMIT statusChanged();
        Q_EMIT frameShown();
    });
    connect(&reader_, &MjpegStreamReader::stateChanged, this, &MjpegStreamView::statusChanged);
}

void MjpegStreamView::setSource(const QUrl &source)
{
    if (source_ == source)
        return;
    source_ = source;
    Q_EMIT sourceChanged();
    restart();
}

void MjpegStreamView::setActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    Q_EMIT activeChanged();
    restart();
}

MjpegStreamView::Status MjpegStreamView::status() const
{
    if (source_.isEmpty())
        return Status::Null;
    if (hasFrame())
        return Status::Ready;
    switch (reader_.state()) {
    case MjpegStreamReader::State::Failed:
    case MjpegStreamReader::State::Ended: return Status::Error;
    default: return Status::Loading;
    }
}

void MjpegStreamView::restart()
{
    // Settled once per event-loop turn: a view being built sets its source, its activity
    // and its visibility one after the other, and a stream opened and dropped at once
    // would cost a camera that serves few clients one of them.
    if (applyPending_)
        return;
    applyPending_ = true;
    QMetaObject::invokeMethod(this, &MjpegStreamView::apply, Qt::QueuedConnection);
}

void MjpegStreamView::apply()
{
    applyPending_ = false;
    const bool wanted = active_ && isVisible() && source_.isValid() && !source_.isEmpty();
    if (wanted && (!reading_ || readingUrl_ != source_)) {
        reader_.start(source_);
        readingUrl_ = source_;
    } else if (!wanted && reading_) {
        reader_.stop();
    }
    reading_ = wanted;
    Q_EMIT statusChanged();
}

void MjpegStreamView::reconnect()
{
    if (!active_ || !isVisible() || !source_.isValid() || source_.isEmpty())
        return;
    reader_.start(source_);
    readingUrl_ = source_;
    reading_ = true;
    Q_EMIT statusChanged();
}

void MjpegStreamView::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged)
        restart();
}

void MjpegStreamView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    update();
}

QSGNode *MjpegStreamView::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const QImage &frame = reader_.frame();
    QSGImageNode *node = frameTextureNode(*this, old, frame, frameDirty_);
    if (!node)
        return nullptr;
    const QSizeF fitted = QSizeF(frame.size()).scaled(size(), Qt::KeepAspectRatio);
    node->setRect(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted));
    return node;
}
