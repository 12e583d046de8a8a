#pragma once

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the desktop view draws the remote screen, and how its pointer reaches it.
namespace VncPointerMapping {

// The remote screen of width × height scaled to fit the viewport whole, keeping its
// proportions, centred ("contain"). Empty when either has no area.
QRectF containRect(const QSizeF &viewport, int width, int height);

// The remote pixel under a position of the viewport: through the contain placement,
// clamped to the screen and rounded to the nearest pixel (halves away from zero).
// (0, 0) when the screen or the viewport has no area.
QPoint toFramebuffer(const QPointF &position, const QSizeF &viewport, int width, int height);

// The RFB button mask of the pointer buttons held: primary 1, middle 2, secondary 4.
int buttonMask(Qt::MouseButtons buttons);

} // namespace VncPointerMapping
