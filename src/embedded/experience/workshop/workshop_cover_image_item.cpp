/*
 * Shows one picture scaled and centred so that it fills the item. Bytes given through setBytes are
 * decoded at once on the calling thread, while a firmware picture goes from componentComplete
 * through startLoad, the media cache and a worker decode. Both paths end in show(), which keeps
 * the image and marks the texture stale. The next updatePaintNode then builds the texture, so
 * image_ and textureDirty_ are what links loading to drawing.
 */
#include "embedded/experience/workshop/workshop_cover_image_item.h"

#include "embedded/experience/workshop/embedded_workshop_panel_controller.h"
#include "embedded/workshop/workshop_media_cache.h"

#include <QBuffer>
#include <QImageReader>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGTexture>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The picture's node: the dimming over the image node, holding the texture the image
// node draws.
class CoverNode : public QSGOpacityNode {
public:
    explicit CoverNode(QSGImageNode *image)
        : image_(image)
    {
        image_->setFiltering(QSGTexture::Linear);
        appendChildNode(image_);
    }
    ~CoverNode() override
    {
        // The image node goes before the texture it draws.
        removeChildNode(image_);
        delete image_;
    }
    QSGImageNode *image() const { return image_; }
    void setTexture(QSGTexture *texture)
    {
        // The image node gets the new texture before reset() frees the old one, so it never points
        // at a deleted texture.
        image_->setTexture(texture);
        texture_.reset(texture);
    }

private:
    QSGImageNode *image_;
    std::unique_ptr<QSGTexture> texture_;
};

// The part of a picture of this size that, scaled, covers a box of that size: centred.
QRectF coverSource(QSizeF picture, QSizeF box)
{
    // The larger ratio wins, so both sides are covered and the excess is cut. A 400x200 picture in
    // a 100x100 box gives max(0.25, 0.5) = 0.5, shown is 200x200 and the source starts at x 100, y
    // 0. Neither size may have a zero side.
    const double scale = std::max(box.width() / picture.width(), box.height() / picture.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    return {(picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2, shown.width(),
            shown.height()};
}

} // namespace

WorkshopCoverImageItem::WorkshopCoverImageItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode.
    setFlag(ItemHasContents);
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
    // Empty bytes leave the picture already shown in place; undecodable ones become a null image,
    // which show() turns into Failed.
    if (!bytes.isEmpty())
        show(QImage::fromData(bytes));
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
    QQuickItem::componentComplete();
    // Bytes set before completion win: the ids are then not fetched.
    if (bytes_.isEmpty())
        startLoad();
}

void WorkshopCoverImageItem::show(QImage image)
{
    image_ = std::move(image);
    textureDirty_ = true;
    status_ = image_.isNull() ? Failed : Ready;
    Q_EMIT statusChanged();
    update();
}

QImage WorkshopCoverImageItem::decodeToCover(QByteArray bytes, QSize box)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the header, before any pixels are decoded. When the format does not
    // report it, the picture is read at full size.
    const QSize full = reader.size();
    if (!box.isEmpty() && !full.isEmpty()) {
        const double scale = std::max(double(box.width()) / full.width(), double(box.height()) / full.height());
        // A 4000x3000 picture for an 800x800 box gives scale 0.2667 and is decoded at 1067x800.
        if (scale < 1)
            // The small allowance keeps a side that fits exactly from rounding up a pixel.
            reader.setScaledSize(QSize(int(std::ceil(full.width() * scale - 1e-6)), int(std::ceil(full.height() * scale - 1e-6))));
    }
    return reader.read();
}

QImage WorkshopCoverImageItem::cropToCover(const QImage &image, QSize box)
{
    if (image.isNull() || box.isEmpty())
        return image;
    // toAlignedRect rounds outwards to whole pixels and the intersection keeps the result inside
    // the image. For 1067x800 and a square box, x 133.5 to 933.5 becomes 133 to 934, a strip 801
    // wide.
    const QRect source = coverSource(image.size(), box).toAlignedRect() & image.rect();
    return source == image.rect() ? image : image.copy(source);
}

QCoro::Task<> WorkshopCoverImageItem::decode(QByteArray bytes)
{
    // Decoding a cover takes milliseconds: a row of them arriving or scrolled into view
    // would hold up the frame, so the gallery's pictures decode on a worker.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize box(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    QPointer<WorkshopCoverImageItem> self(this);
    // Cropped there too: the frame then draws the picture about one to one.
    QImage image = co_await QtConcurrent::run(
        [box](QByteArray encoded) { return cropToCover(decodeToCover(std::move(encoded), box), box); }, std::move(bytes));
    // The worker uses only its own copies, so the item may be destroyed meanwhile; it is touched
    // again only if it still exists.
    if (self)
        show(std::move(image));
}

QCoro::Task<> WorkshopCoverImageItem::startLoad()
{
    // A view loads once: a later change of what it is given is not followed.
    if (started_ || !panel_ || firmwareId_.isEmpty() || mediaId_.isEmpty())
        co_return;
    started_ = true;
    WorkshopMediaCache &cache = WorkshopMediaCache::instance();
    if (const std::optional<QByteArray> known = cache.resolved(WorkshopMediaCache::keyFor(firmwareId_, mediaId_))) {
        // Set before decode(), so it already holds when show() emits statusChanged, which also
        // announces this property.
        instant_ = true;
        decode(*known);
        co_return;
    }
    QPointer<WorkshopCoverImageItem> self(this);
    // Keeps the API object alive through the wait, even if the panel goes away.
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
        decode(*loaded);
    } else {
        status_ = Failed;
        Q_EMIT statusChanged();
    }
}

void WorkshopCoverImageItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *WorkshopCoverImageItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // The size check also keeps coverSource from dividing by zero.
    if (image_.isNull() || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<CoverNode *>(old);
    if (!node) {
        node = new CoverNode(window()->createImageNode());
        // A new node has no texture yet, even if the image was uploaded for an earlier node.
        textureDirty_ = true;
    }
    if (textureDirty_) {
        node->setTexture(window()->createTextureFromImage(image_));
        textureDirty_ = false;
    }
    // Worked out on every update, so a resize only moves the crop and needs no new decode or
    // texture.
    node->image()->setSourceRect(coverSource(image_.size(), size()));
    node->image()->setRect(boundingRect());
    node->setOpacity(dimmed_ ? 0.45 : 1.0);
    return node;
}
