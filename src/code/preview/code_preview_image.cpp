/*
 * Hands an image to the Qt Quick scene graph as one textured node. The item's own methods store
 * state and ask for an update; the node and its texture are made or reused later, in
 * updatePaintNode.
 */
#include "code/preview/code_preview_image.h"

#include <QQuickWindow>
#include <QSGImageNode>

CodePreviewImage::CodePreviewImage(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void CodePreviewImage::setImage(const QImage &image)
{
    // Copies of a QImage that share pixels share a cache key, so setting the same image again
    // neither repaints nor signals.
    if (image.cacheKey() == image_.cacheKey())
        return;
    image_ = image;
    update();
    Q_EMIT imageChanged();
}

QSGNode *CodePreviewImage::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    if (image_.isNull() || width() <= 0 || height() <= 0) {
        // Returning null after the delete leaves the item without a node; clearing the key makes
        // the next image upload afresh.
        delete oldNode;
        paintedKey_ = 0;
        return nullptr;
    }
    auto *node = static_cast<QSGImageNode *>(oldNode);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    if (image_.cacheKey() != paintedKey_ || !node->texture()) {
        QSGTexture *texture = window()->createTextureFromImage(image_, QQuickWindow::TextureHasMipmaps);
        node->setTexture(texture);
        node->setMipmapFiltering(QSGTexture::Linear);
        paintedKey_ = image_.cacheKey();
    }
    node->setRect(boundingRect());
    node->setSourceRect(QRectF(QPointF(0, 0), image_.size()));
    return node;
}

void CodePreviewImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    update();
}
