/*
 * Holds an SVG file's raw bytes and draws them tinted on request. The setters only store the new
 * value, signal it and ask for a repaint; the SVG is parsed anew in each paint(), rendered into an
 * off-screen image, recoloured there and then drawn on the item. A file that can't be opened
 * leaves the bytes empty, so nothing is drawn.
 */
#include "dovrel/dovrel_tinted_svg.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

DovrelTintedSvg::DovrelTintedSvg(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void DovrelTintedSvg::setSource(const QUrl &source)
{
    if (source_ == source)
        return;
    source_ = source;
    // Application assets only: qrc: addresses and local files.
    const QString path = source.scheme() == QStringLiteral("qrc") ? QLatin1Char(':') + source.path()
                                                                  : source.toLocalFile();
    QFile file(path);
    drawing_ = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // Emitted after the bytes are replaced, because loaded() reads them and shares this signal.
    Q_EMIT sourceChanged();
    update();
}

void DovrelTintedSvg::setColor(const QColor &color)
{
    if (color_ == color)
        return;
    color_ = color;
    Q_EMIT colorChanged();
    update();
}

void DovrelTintedSvg::paint(QPainter *painter)
{
    QSvgRenderer renderer(drawing_);
    if (!renderer.isValid() || width() <= 0 || height() <= 0)
        return;
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // A square drawing in a 48 x 24 item is fitted to 24 x 24 and starts at x = 12; at a pixel
    // ratio of 2 its image has 48 x 48 pixels.
    const QSizeF fitted = QSizeF(renderer.defaultSize()).scaled(size(), Qt::KeepAspectRatio);
    QImage image((fitted * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    image.fill(Qt::transparent);
    {
        QPainter drawing(&image);
        drawing.setRenderHint(QPainter::Antialiasing);
        renderer.render(&drawing);
        // The drawing's own colours give way to the one colour, its coverage stays.
        drawing.setCompositionMode(QPainter::CompositionMode_SourceIn);
        drawing.fillRect(image.rect(), color_);
    }
    // Set only after the painting, which thus works in whole device pixels.
    image.setDevicePixelRatio(scale);
    painter->drawImage(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), image);
}
