/*
 * Paints a check mark whose visible length follows progress, for a view that animates that
 * property. The setters store a value, ask for a repaint and notify; paint() rebuilds the path
 * from the item's current size, so a resize needs no stored geometry.
 */
#include "agent/panel/agent_check_draw_item.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

AgentCheckDrawItem::AgentCheckDrawItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void AgentCheckDrawItem::setProgress(double progress)
{
    // An unchanged value causes neither a repaint nor a signal. Values outside 0 to 1 are stored
    // as given and limited in paint().
    if (progress == progress_)
        return;
    progress_ = progress;
    update();
    Q_EMIT progressChanged();
}

void AgentCheckDrawItem::setColor(const QColor &color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
    Q_EMIT colorChanged();
}

void AgentCheckDrawItem::paint(QPainter *painter)
{
    if (progress_ <= 0)
        return;
    const double w = width();
    const double h = height();
    QPainterPath check(QPointF(0.14 * w, 0.54 * h));
    check.lineTo(0.40 * w, 0.80 * h);
    check.lineTo(0.88 * w, 0.22 * h);
    // In a 100 by 100 item the strokes are about 36.8 and 75.3 long. At progress 0.5 about 56 is
    // shown: the whole first stroke and 0.26 of the second, ending near (52, 65).
    const double shown = std::clamp(progress_, 0.0, 1.0) * check.length();
    // The part of the path up to the shown length.
    QPainterPath drawn(check.elementAt(0));
    double walked = 0;
    for (int i = 1; i < check.elementCount(); ++i) {
        const QPointF from = check.elementAt(i - 1);
        const QPointF to = check.elementAt(i);
        const double length = QLineF(from, to).length();
        if (walked + length >= shown) {
            // An item without size has strokes of length 0, and the test avoids dividing by it.
            const double part = length > 0 ? (shown - walked) / length : 0;
            drawn.lineTo(from + (to - from) * part);
            break;
        }
        drawn.lineTo(to);
        walked += length;
    }
    QPen pen(color_, 0.12 * w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->drawPath(drawn);
}
