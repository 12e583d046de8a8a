#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QSGGeometryNode;
class QSGImageNode;
struct OrvexArcStroke;

// A round-capped arc stroke centred in the item, starting at twelve o'clock and
// running clockwise over `sweep` (a share of the full circle). Drawn as triangles with
// vertex colours, so it needs no texture and no painter and shares its pipeline with
// plain rectangles: the loading view's spinner is on screen in the window's first frames.
// The software renderer draws no custom geometry; there it paints the arc instead.
class OrvexArcItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)
    Q_PROPERTY(qreal sweep READ sweep WRITE setSweep NOTIFY sweepChanged)

public:
    explicit OrvexArcItem(QQuickItem *parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor &color);
    qreal strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(qreal width);
    qreal sweep() const { return sweep_; }
    void setSweep(qreal sweep);

Q_SIGNALS:
    void colorChanged();
    void strokeWidthChanged();
    void sweepChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // The stroke both ways of drawing follow.
    OrvexArcStroke stroke() const;
    QSGNode *triangleNode(QSGGeometryNode *node) const;
    QSGNode *paintedNode(QSGImageNode *node) const;

    QColor color_ = Qt::black;
    qreal strokeWidth_ = 2;
    qreal sweep_ = 1;
};
