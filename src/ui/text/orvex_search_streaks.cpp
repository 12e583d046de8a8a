/*
 * Paints soft ovals along the bottom of the item, under the words of a text. Each setter stores
 * its value and emits inputsChanged, which schedules a repaint; paint() then takes the geometry
 * from currentOvals() and draws it. ovals() gets its text measurement as a function, so the layout
 * itself depends on no font or painter.
 */
#include "ui/text/orvex_search_streaks.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace OrvexSearchStreakGeometry {

namespace {

constexpr double kRightStop = 42;

// dx and widthFactor are multiplied by the streak length, while height is used as it stands.
// weight scales the opacity.
struct OvalShape {
    double dx, widthFactor, height, weight;
};
// Offsets and widths as shares of the streak length L.
constexpr OvalShape kShapes[] = {
    {0, 1.6, 7, 0.22},
    {0.45, 1.1, 8, 0.18},
    {-0.40, 1.3, 6, 0.16},
    {0.15, 1.8, 5, 0.14},
};

} // namespace

std::vector<Oval> ovals(const QString &text, const std::function<double(const QString &)> &widthOf,
                        double areaWidth, double areaHeight, double inset)
{
    std::vector<Oval> result;
    if (text.isEmpty() || areaWidth <= 0 || areaHeight <= 0)
        return result;
    double x = inset;
    qsizetype start = 0;
    // Each pass takes one unbroken run of spaces or of other characters, so "ab cd" gives three
    // runs. Space runs draw nothing but still move x, which keeps later ovals under their words.
    while (start < text.size()) {
        const bool space = text.at(start).isSpace();
        qsizetype end = start;
        while (end < text.size() && text.at(end).isSpace() == space)
            ++end;
        const QString run = text.mid(start, end - start);
        start = end;
        const double w = widthOf(run);
        if (!space) {
            // A word 100 wide gives 45 * 1.5 = 67.5, so its first oval is 108 wide. A word 10 wide
            // falls under the minimum of 8 and gives 12.
            const double length = std::max(0.45 * w, 8.0) * 1.5;
            const double cx = x + w / 2;
            const double cy = areaHeight - 7;
            for (const OvalShape &shape : kShapes)
                result.push_back({QPointF(cx + shape.dx * length, cy), std::max(shape.widthFactor * length, 4.0),
                                  shape.height, shape.weight});
        }
        x += w;
        // Tested after the run is placed, so the word that crosses the limit keeps its ovals. With
        // an area 300 wide the limit is 258.
        if (x >= areaWidth - kRightStop)
            break;
    }
    return result;
}

} // namespace OrvexSearchStreakGeometry

OrvexSearchStreaks::OrvexSearchStreaks(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The call without arguments marks the whole item for repainting, as one changed input can
    // move every oval.
    connect(this, &OrvexSearchStreaks::inputsChanged, this, [this] { update(); });
}

void OrvexSearchStreaks::setText(const QString &text)
{
    if (text_ == text)
        return;
    text_ = text;
    Q_EMIT inputsChanged();
}

void OrvexSearchStreaks::setFont(const QFont &font)
{
    if (font_ == font)
        return;
    font_ = font;
    Q_EMIT inputsChanged();
}

void OrvexSearchStreaks::setColor(const QColor &color)
{
    if (color_ == color)
        return;
    color_ = color;
    Q_EMIT inputsChanged();
}

void OrvexSearchStreaks::setStrength(double strength)
{
    // Against 0 this comparison is true only for an exact 0, so a fade's last small step down to 0
    // is not dropped.
    if (qFuzzyCompare(strength_, strength))
        return;
    strength_ = strength;
    Q_EMIT inputsChanged();
}

void OrvexSearchStreaks::setTextInset(double inset)
{
    if (qFuzzyCompare(textInset_, inset))
        return;
    textInset_ = inset;
    Q_EMIT inputsChanged();
}

std::vector<OrvexSearchStreakGeometry::Oval> OrvexSearchStreaks::currentOvals() const
{
    // At zero strength nothing would show, so the text is not measured at all.
    if (strength_ <= 0)
        return {};
    const QFontMetricsF metrics(font_);
    return OrvexSearchStreakGeometry::ovals(
        text_, [&metrics](const QString &run) { return metrics.horizontalAdvance(run); }, width(), height(),
        textInset_);
}

void OrvexSearchStreaks::paint(QPainter *painter)
{
    const auto shapes = currentOvals();
    {
        painter->setPen(Qt::NoPen);
        // A blurred oval: a radial fade from the oval's colour to nothing, reaching
        // about two blur sigmas (4) beyond the oval's edge.
        constexpr double kSoftEdge = 8;
        for (const auto &oval : shapes) {
            QColor colour = color_;
            // This replaces any alpha in the item's colour. At full strength the first oval has an
            // alpha of 0.22, and overlapping ovals add up to a brighter middle.
            colour.setAlphaF(std::clamp(strength_ * oval.weight, 0.0, 1.0));
            QColor clear = colour;
            clear.setAlphaF(0);
            const double rx = oval.width / 2 + kSoftEdge;
            const double ry = oval.height / 2 + kSoftEdge;
            painter->save();
            painter->translate(oval.centre);
            // The gradient is circular, so a unit circle is stretched to the oval's size, soft
            // edge included. An oval of 108 by 7 gets radii of 62 and 11.5.
            painter->scale(rx, ry);
            QRadialGradient gradient(QPointF(0, 0), 1);
            gradient.setColorAt(0, colour);
            // Full colour holds for 60% of the way to the oval's own edge: for a width of 108 that
            // is 54 / 62 * 0.6, about 0.52 of the radius. The fade takes up the rest.
            gradient.setColorAt(std::clamp((oval.width / 2) / rx, 0.0, 1.0) * 0.6, colour);
            gradient.setColorAt(1, clear);
            painter->setBrush(gradient);
            painter->drawEllipse(QPointF(0, 0), 1, 1);
            // Drops the translation and scale, which would otherwise build up from one oval to the
            // next.
            painter->restore();
        }
    }
}
