/*
 * Computes the contain placement of the remote screen and its inverse, from view position to
 * remote pixel. Both directions share one scale and the same centring, so they must change
 * together.
 */
#include "workbench/remote_desktop/vnc_pointer_mapping.h"

#include <algorithm>
#include <cmath>

namespace VncPointerMapping {

namespace {
double containScale(const QSizeF &viewport, int width, int height)
{
    // The smaller ratio lets both sides fit: 1600 × 900 in 800 × 600 gives min(0.5, 0.667) = 0.5,
    // drawn 800 × 450 with bands of 75 above and below.
    return std::min(viewport.width() / width, viewport.height() / height);
}

bool hasArea(const QSizeF &viewport, int width, int height)
{
    // Guards the divisions by the screen's size and by the scale.
    return width > 0 && height > 0 && viewport.width() > 0 && viewport.height() > 0;
}
} // namespace

QRectF containRect(const QSizeF &viewport, int width, int height)
{
    if (!hasArea(viewport, width, height))
        return {};
    const double scale = containScale(viewport, width, height);
    const QSizeF drawn(width * scale, height * scale);
    return QRectF(QPointF((viewport.width() - drawn.width()) / 2, (viewport.height() - drawn.height()) / 2), drawn);
}

QPoint toFramebuffer(const QPointF &position, const QSizeF &viewport, int width, int height)
{
    if (!hasArea(viewport, width, height))
        return {0, 0};
    const double scale = containScale(viewport, width, height);
    const double left = (viewport.width() - width * scale) / 2;
    const double top = (viewport.height() - height * scale) / 2;
    // In that example (400, 300) becomes (800, 450), while y = 30 in the upper band gives -90 and
    // is clamped to row 0.
    const double x = std::clamp((position.x() - left) / scale, 0.0, double(width - 1));
    const double y = std::clamp((position.y() - top) / scale, 0.0, double(height - 1));
    return {int(std::round(x)), int(std::round(y))};
}

int buttonMask(Qt::MouseButtons buttons)
{
    int mask = 0;
    if (buttons & Qt::LeftButton)
        mask |= 1;
    if (buttons & Qt::MiddleButton)
        mask |= 2;
    if (buttons & Qt::RightButton)
        mask |= 4;
    return mask;
}

} // namespace VncPointerMapping
