/*
 * Paints the composer's small graphics in code: effort bars, context ring and reasoning track.
 * Each constructor connects changed to update(), so writing a property to a new value schedules a
 * repaint, and paint() then works only from the members and the item's size. The track is painted
 * in layers, with its accent effect composed in a separate image so that the reveal mask cannot
 * touch what lies beneath.
 */
#include "agent/panel/agent_composer_painted_items.h"

#include "agent/panel/agent_reasoning_effect_tables.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Scales the colour's own alpha instead of replacing it, so a half-transparent colour at factor
// 0.3 ends at 0.15.
QColor withAlphaScaled(QColor color, double factor)
{
    color.setAlphaF(float(std::clamp(color.alphaF() * factor, 0.0, 1.0)));
    return color;
}

} // namespace

AgentEffortBars::AgentEffortBars(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &AgentEffortBars::changed, this, [this] { update(); });
}

void AgentEffortBars::paint(QPainter *painter)
{
    // The glyph is laid out on a grid 14 units wide, so it scales with the item's width alone: at
    // width 28 a unit is 2 pixels.
    const double u = width() / 14;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    struct Bar {
        double x, y, height, strongFrom;
    };
    // In each bar y plus height is 12.5, which gives all three a common baseline; keep that sum
    // when changing a height.
    const Bar bars[] = {{1.5, 8, 4.5, -1}, {5.75, 5, 7.5, 0.5}, {10, 2, 10.5, 0.99}};
    for (const Bar &bar : bars) {
        painter->setBrush(level_ >= bar.strongFrom ? color_ : withAlphaScaled(color_, 0.3));
        painter->drawRoundedRect(QRectF(bar.x * u, bar.y * u, 2.5 * u, bar.height * u), u, u);
    }
}

AgentContextRingPaint::AgentContextRingPaint(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &AgentContextRingPaint::changed, this, [this] { update(); });
}

void AgentContextRingPaint::paint(QPainter *painter)
{
    const double side = std::min(width(), height());
    // The radius leaves room for half the stroke: a side of 20 gives stroke 2.4 and radius 8.8, so
    // the outer edge lies exactly at 10.
    const double stroke = std::max(1.5, side * 0.12);
    const double radius = (side - stroke) / 2;
    const QPointF centre(width() / 2, height() / 2);
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(trackColor_, stroke));
    painter->drawEllipse(circle);
    const double progress = std::clamp(progress_, 0.0, 1.0);
    // Zero is skipped because the round cap would still leave a dot. A progress of 0.25 spans
    // -1440 sixteenths, a quarter turn clockwise.
    if (progress_ > 0) {
        painter->setPen(QPen(progressColor_, stroke, Qt::SolidLine, Qt::RoundCap));
        // Qt's angles run anticlockwise from three o'clock in 1/16 degrees.
        painter->drawArc(circle, 90 * 16, -int(std::round(progress * 360 * 16)));
    }
    // The ring's inner edge is half a stroke inside the radius, so 0.72 leaves a gap of 0.22
    // strokes around the disc.
    const double inner = std::max(0.0, radius - stroke * 0.72);
    painter->setPen(Qt::NoPen);
    painter->setBrush(centerColor_);
    painter->drawEllipse(centre, inner, inner);
}

AgentReasoningTrackPaint::AgentReasoningTrackPaint(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &AgentReasoningTrackPaint::changed, this, [this] { update(); });
}

void AgentReasoningTrackPaint::paint(QPainter *painter)
{
    const double w = width();
    const double h = height();
    // The knob's centre runs from 15 to w - 15, keeping its radius of 13 inside the track.
    // agentReasoningTrackIndex uses the same insets to read a pointer position; change both
    // together.
    const double knobX = position_ * (w - 30) + 15;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);

    QPainterPath track;
    track.addRoundedRect(QRectF(0, 0, w, h), h / 2, h / 2);
    painter->setBrush(trackColor_);
    painter->drawPath(track);

    // The clip holds the fill and the effect inside the rounded track; it is lifted before the
    // dots and the knob are drawn.
    painter->save();
    painter->setClipPath(track);
    painter->setBrush(fillColor_);
    painter->drawRoundedRect(QRectF(0, 0, std::min(w, knobX + 13), h), h / 2, h / 2);
    paintMaxEffect(painter, knobX);
    painter->restore();

    // dots_ works in reverse: 0 shows the dots fully, 1 hides them.
    const double fade = 1 - std::clamp(dots_, 0.0, 1.0);
    for (int i = 0; i < levels_; ++i) {
        // Dots sit where the knob stops for each level: five levels give 0, 0.25, 0.5, 0.75 and 1.
        // The lower bound of 1 avoids dividing by zero for a single level.
        const double f = double(i) / std::max(levels_ - 1, 1);
        painter->setBrush(withAlphaScaled(position_ >= f ? passedDotColor_ : idleDotColor_, fade));
        painter->drawEllipse(QPointF(f * (w - 30) + 15, h / 2), 2, 2);
    }

    // The knob's soft shadow, then the knob.
    for (int ring = 3; ring >= 1; --ring) {
        // The three discs overlap, so the shadow is darkest in the middle and thins out over the
        // outer rings.
        painter->setBrush(withAlphaScaled(shadowColor_, 0.46 / 3));
        painter->drawEllipse(QPointF(knobX, h / 2 + 1.5), 13 + ring * 0.8, 13 + ring * 0.8);
    }
    painter->setBrush(knobColor_);
    painter->drawEllipse(QPointF(knobX, h / 2), 13, 13);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(knobEdgeColor_, 1));
    painter->drawEllipse(QPointF(knobX, h / 2), 13, 13);
}

void AgentReasoningTrackPaint::paintMaxEffect(QPainter *painter, double knobX) const
{
    const double o = std::clamp(effectOpacity_, 0.0, 1.0);
    if (o <= 0.001)
        return;
    const double h = height();
    // The effect covers the track from a quarter of its width to the knob's right edge. With the
    // knob far left that span is negative and nothing is drawn.
    const QRectF area(QPointF(0.25 * width(), 0), QPointF(std::min(width(), knobX + 13), h));
    if (area.width() <= 0)
        return;

    // Two image pixels per unit keep the small squares sharp, while the pixel ratio lets the
    // drawing below stay in item units.
    QImage layer(area.size().toSize() * 2, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(2);
    layer.fill(Qt::transparent);
    QPainter effect(&layer);
    effect.setRenderHint(QPainter::Antialiasing);
    effect.setPen(Qt::NoPen);
    const QRectF local(0, 0, area.width(), h);
    QPainterPath shape;
    shape.moveTo(0, 0);
    shape.lineTo(local.right() - h / 2, 0);
    // Sweeps clockwise from top to bottom, a half circle that matches the fill's rounded end.
    shape.arcTo(QRectF(local.right() - h, 0, h, h), 90, -180);
    shape.lineTo(0, h);
    shape.closeSubpath();
    effect.setClipPath(shape);
    effect.fillRect(local, withAlphaScaled(accentColor_, o * 0.62));

    // The mosaic slides left by one 192-wide tile every 1.65 s.
    const double phase = reducedMotion_ ? 0 : std::fmod(effectsSeconds_ / 1.65, 1.0);
    // At phase 0.5 tiles start at -288, -96, 96 and so on. Starting beyond the left edge leaves no
    // gap, and the wrap from phase 1 to 0 lands tiles on the same places.
    for (double x = -phase * 192 - 192; x < local.right(); x += 192)
        for (const AgentReasoningMosaicCell &cell : agentReasoningMosaicCells()) {
            const QRectF square(x + cell.column * 6, cell.row * 6, 5, 5);
            if (square.intersects(local))
                effect.fillRect(square, QColor::fromRgbF(1, 1, 1, float(cell.alpha * o)));
        }
    if (!reducedMotion_)
        for (const AgentReasoningSpark &spark : agentReasoningSparks()) {
            // The second fmod brings negative times into 0 to 1: -0.25 becomes 0.75.
            const double u = std::fmod(std::fmod((effectsSeconds_ - spark.phase) / spark.period, 1.0) + 1.0, 1.0);
            const double size = (0.72 + 0.22 * u) * 5;
            const double inset = (5 - size) / 2;
            // Brightness peaks at u = 0.32 and is zero at both ends, so the spark's jump back to
            // its start is not seen.
            const double brightness = u < 0.32 ? u / 0.32 : 1 - (u - 0.32) / 0.68;
            effect.setBrush(QColor::fromRgbF(1, 1, 1, float(std::clamp(o * 0.95 * brightness, 0.0, 1.0))));
            effect.drawRoundedRect(QRectF(local.width() * spark.xPercent / 100 + (16 - 38 * u) + inset,
                                          spark.row * 6 + inset, size, size),
                                   1, 1);
        }

    // Revealed from the right end: transparent up to s - 0.12, opaque from s on.
    const double r = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(std::clamp(reveal_, 0.0, 1.0));
    // At reveal 0 only the last 12 % shows, as a ramp; at reveal 1 the ramp fills the first 12 %
    // and the rest is opaque.
    const double s = 1 - 0.88 * r;
    QLinearGradient mask(local.topLeft(), local.topRight());
    mask.setColorAt(0, Qt::transparent);
    mask.setColorAt(std::max(0.0, s - 0.12), Qt::transparent);
    mask.setColorAt(std::max(s, 1e-6), Qt::black);
    mask.setColorAt(1, Qt::black);
    effect.setClipping(false);
    // Keeps the layer's pixels in proportion to the mask's alpha; the mask's black colour itself
    // never shows.
    effect.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    effect.fillRect(local, mask);
    effect.end();
    painter->drawImage(area.topLeft(), layer);
}
