#pragma once

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Draws an image stretched over the item with smooth filtering; the view sizes the item
// to fit. The texture is made once per image, not once per frame.
class CodePreviewImage : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(int sourceWidth READ sourceWidth NOTIFY imageChanged)
    Q_PROPERTY(int sourceHeight READ sourceHeight NOTIFY imageChanged)

public:
    explicit CodePreviewImage(QQuickItem *parent = nullptr);

    QImage image() const { return image_; }
    void setImage(const QImage &image);
    int sourceWidth() const { return image_.width(); }
    int sourceHeight() const { return image_.height(); }

Q_SIGNALS:
    void imageChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QImage image_;
    qint64 paintedKey_ = 0;
};
