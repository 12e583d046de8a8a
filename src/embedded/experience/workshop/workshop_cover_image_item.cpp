#include "embedded/experience/workshop/workshop_cover_image_item.h"

#include "embedded/experience/workshop/embedded_workshop_panel_controller.h"
#include "embedded/workshop/workshop_media_cache.h"

#include <QPainter>

#include <algorithm>

WorkshopCoverImageItem::WorkshopCoverImageItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

WorkshopCoverImageItem::~WorkshopCoverImageItem() = default;

void WorkshopCoverImageItem::setPanel(EmbeddedWorkshopPanelController *panel)
{
    if (panel_ != panel) {
        panel_ = panel;
        Q_EMIT sourceChanged();
    }
}

void WorkshopCoverImageItem::setFirmwareId(const QString &id)
{
    if (firmwareId_ != id) {
        firmwareId_ = id;
        Q_EMIT sourceChanged();
    }
}

void WorkshopCoverImageItem::setMediaId(const QString &id)
{
    if (mediaId_ != id) {
        mediaId_ = id;
        Q_EMIT sourceChanged();
    }
}

void WorkshopCoverImageItem::setBytes(const QByteArray &bytes)
{
    if (bytes_ == bytes)
        return;
    bytes_ = bytes;
    Q_EMIT sourceChanged();
    if (!bytes.isEmpty())
        show(bytes);
}

void WorkshopCoverImageItem::setDimmed(bool dimmed)
{
    if (dimmed_ != dimmed) {
        dimmed_ = dimmed;
        Q_EMIT dimmedChanged();
        update();
    }
}

void WorkshopCoverImageItem::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    if (bytes_.isEmpty())
        startLoad();
}

void WorkshopCoverImageItem::show(const QByteArray &bytes)
{
    image_ = QImage::fromData(bytes);
    status_ = image_.isNull() ? Failed : Ready;
    Q_EMIT statusChanged();
    update();
}

QCoro::Task<> WorkshopCoverImageItem::startLoad()
{
    // A view loads once: a later change of what it is given is not followed.
    if (started_ || !panel_ || firmwareId_.isEmpty() || mediaId_.isEmpty())
        co_return;
    started_ = true;
    WorkshopMediaCache &cache = WorkshopMediaCache::instance();
    if (const std::optional<QByteArray> known = cache.resolved(WorkshopMediaCache::keyFor(firmwareId_, mediaId_))) {
        instant_ = true;
        show(*known);
        co_return;
    }
    QPointer<WorkshopCoverImageItem> self(this);
    const std::shared_ptr<WorkshopApi> api = panel_->api();
    std::optional<QByteArray> loaded;
    try {
        auto loading = cache.load(*api, panel_->token(), firmwareId_, mediaId_);
        loaded = co_await std::move(loading);
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;
    if (loaded) {
        show(*loaded);
    } else {
        status_ = Failed;
        Q_EMIT statusChanged();
    }
}

void WorkshopCoverImageItem::paint(QPainter *painter)
{
    if (image_.isNull() || width() <= 0 || height() <= 0)
        return;
    // Cropped to cover the item, centred.
    const double scale = std::max(width() / image_.width(), height() / image_.height());
    const QSizeF shown(width() / scale, height() / scale);
    const QRectF source((image_.width() - shown.width()) / 2, (image_.height() - shown.height()) / 2, shown.width(),
                        shown.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(dimmed_ ? 0.45 : 1.0);
    painter->drawImage(QRectF(0, 0, width(), height()), image_, source);
}
