#include "media/frame_texture_node.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGImageNode>

QSGImageNode *frameTextureNode(QQuickItem &item, QSGNode *old, const QImage &frame, bool &textureStale)
{
    if (frame.isNull() || item.width() <= 0 || item.height() <= 0 || !item.window()) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QSGImageNode *>(old);
    if (!node) {
        node = item.window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        textureStale = true;
    }
    if (textureStale) {
        node->setTexture(item.window()->createTextureFromImage(frame));
        textureStale = false;
    }
    return node;
}
