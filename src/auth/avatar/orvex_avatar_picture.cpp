/*
 * Keeps encoded avatar bytes beside their decoded image and paints that image clipped to the
 * ellipse filling the item. Decoding happens when the bytes change, so repaints reuse the stored
 * image.
 */
#include "auth/avatar/orvex_avatar_picture.h"

#include "auth/avatar/avatar_image_limits.h"

#include <QPainter>
#include <QPainterPath>

OrvexAvatarPicture::OrvexAvatarPicture(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void OrvexAvatarPicture::setBytes(const QByteArray &bytes)
{
    if (bytes == bytes_)
        return;
    bytes_ = bytes;
    // Only pictures within the avatar bounds are decoded (no decompression bombs).
    decoded_ = AvatarImageLimits::serviceBytesFit(bytes_) ? QImage::fromData(bytes_) : QImage();
    update();
    // Emitted after decoded_ is set, because hasPicture shares this signal and reads it.
    Q_EMIT bytesChanged();
}

void OrvexAvatarPicture::paint(QPainter *painter)
{
    if (decoded_.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF box(0, 0, width(), height());
    QPainterPath circle;
    circle.addEllipse(box);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(circle);
    // Cover: scale so the shorter side fills the circle, centre the rest.
    const QSizeF scaled = QSizeF(decoded_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    // A 400 by 200 picture in a 100 by 100 box scales to 200 by 100 and starts at x = -50, losing
    // 50 on each side.
    const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                        scaled.width(), scaled.height());
    painter->drawImage(target, decoded_);
}
