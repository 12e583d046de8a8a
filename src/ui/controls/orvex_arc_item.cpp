#include "ui/controls/orvex_arc_item.h"

#include "ui/controls/orvex_arc_geometry.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGVertexColorMaterial>
#include <QtMath>

#include <algorithm>

OrvexArcItem::OrvexArcItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void OrvexArcItem::setColor(const QColor &color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
    Q_EMIT colorChanged();
}

void OrvexArcItem::setStrokeWidth(qreal width)
{
    if (qFuzzyCompare(width, strokeWidth_))
        return;
    strokeWidth_ = width;
    update();
    Q_EMIT strokeWidthChanged();
}

void OrvexArcItem::setSweep(qreal sweep)
{
    if (qFuzzyCompare(sweep, sweep_))
        return;
    sweep_ = sweep;
    update();
    Q_EMIT sweepChanged();
}

void OrvexArcItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *OrvexArcItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    if (width() <= 0 || height() <= 0 || strokeWidth_ <= 0 || sweep_ == 0 || color_.alpha() == 0) {
        delete oldNode;
        return nullptr;
    }
    // The software renderer draws no custom geometry: there the arc is painted.
    if (window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        return paintedNode(static_cast<QSGImageNode *>(oldNode));
    return triangleNode(static_cast<QSGGeometryNode *>(oldNode));
}

OrvexArcStroke OrvexArcItem::stroke() const
{
    // The stroke lies inside the item: its middle line is half a stroke in from the
    // shorter side's edge. It starts at twelve o'clock and runs clockwise.
    OrvexArcStroke stroke;
    stroke.centre = QPointF(width() / 2, height() / 2);
    stroke.width = strokeWidth_;
    stroke.radius = std::max(0.0, std::min(width(), height()) - strokeWidth_) / 2;
    stroke.startRadians = -M_PI / 2;
    stroke.sweepRadians = sweep_ * 2 * M_PI;
    return stroke;
}

QSGNode *OrvexArcItem::triangleNode(QSGGeometryNode *node) const
{
    const QList<OrvexArcVertex> triangles = orvexArcTriangles(stroke());

    if (!node) {
        node = new QSGGeometryNode;
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    }
    QSGGeometry *geometry = node->geometry();
    geometry->allocate(int(triangles.size()));
    QSGGeometry::ColoredPoint2D *vertices = geometry->vertexDataAsColoredPoint2D();
    const QColor colour = color_.toRgb();
    for (qsizetype i = 0; i < triangles.size(); ++i) {
        // The material takes premultiplied colours.
        const double alpha = colour.alphaF() * triangles[i].coverage;
        vertices[i].set(float(triangles[i].position.x()), float(triangles[i].position.y()),
                        uchar(qRound(colour.redF() * alpha * 255)), uchar(qRound(colour.greenF() * alpha * 255)),
                        uchar(qRound(colour.blueF() * alpha * 255)), uchar(qRound(alpha * 255)));
    }
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

QSGNode *OrvexArcItem::paintedNode(QSGImageNode *node) const
{
    const qreal scale = window()->effectiveDevicePixelRatio();
    QImage image((size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const OrvexArcStroke arc = stroke();
        painter.setPen(QPen(color_, arc.width, Qt::SolidLine, Qt::RoundCap));
        QRectF circle(0, 0, 2 * arc.radius, 2 * arc.radius);
        circle.moveCenter(arc.centre);
        // Qt's angles run anticlockwise from three o'clock, in sixteenths of a degree.
        painter.drawArc(circle, -qRound(qRadiansToDegrees(arc.startRadians) * 16),
                        -qRound(qRadiansToDegrees(arc.sweepRadians) * 16));
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    node->setTexture(window()->createTextureFromImage(image));
    node->setRect(boundingRect());
    return node;
}
