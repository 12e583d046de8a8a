#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// An SVG drawing in one colour that replaces its own: fitted inside the item, aspect
// kept, centred. Every painted pixel takes the colour at the drawing's opacity.
class DovrelTintedSvg : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY sourceChanged)

public:
    explicit DovrelTintedSvg(QQuickItem *parent = nullptr);

    QUrl source() const { return source_; }
    void setSource(const QUrl &source);
    QColor color() const { return color_; }
    void setColor(const QColor &color);
    bool loaded() const { return !drawing_.isEmpty(); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();
    void colorChanged();

private:
    QUrl source_;
    QByteArray drawing_;
    QColor color_;
};
