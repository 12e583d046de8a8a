#pragma once

class QImage;
class QQuickItem;
class QSGImageNode;
class QSGNode;

// The image node an item showing a changing picture paints with: made on first use
// (linear filtering), its texture replaced when textureStale is set, which is then
// cleared. Null, with old deleted, when there is no picture or no room; the caller
// sets the node's rectangles.
QSGImageNode *frameTextureNode(QQuickItem &item, QSGNode *old, const QImage &frame, bool &textureStale);
