/*
 * Computes the size, corner radius and opacities of the anchor menu for one moment of its
 * unfolding. OrvexAnchorMenuGeometry::at() does the arithmetic without keeping state, and
 * OrvexAnchorMenuMath passes the same numbers to QML as a map.
 */
#include "ui/workbench/orvex_anchor_menu_geometry.h"

#include "common/qml_singleton.h"

#include <QEasingCurve>
#include <QPointF>
#include <algorithm>

namespace {

double easeOut(double x)
{
    // The standard ease-out: cubic Bezier (0, 0), (0.58, 1).
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve.valueForProgress(x);
}

} // namespace

double OrvexAnchorMenuGeometry::menuHeightFor(int entryCount)
{
    // Three entries give 3 * 34 + 2 * 6 = 114. A negative count is treated as zero, leaving just
    // the padding of 12.
    return std::max(0, entryCount) * kRowHeight + 2 * kVerticalPadding;
}

OrvexAnchorMenuGeometry OrvexAnchorMenuGeometry::at(double t, double anchorSize, int entryCount)
{
    // Progress outside 0 to 1 is held at the nearer end, so the panel never overshoots either
    // shape.
    t = std::clamp(t, 0.0, 1.0);
    const double a = anchorSize;
    OrvexAnchorMenuGeometry g;
    g.menuHeight = menuHeightFor(entryCount);
    // Size and radius move linearly from anchor to menu: with an anchor of 40 at t = 0.5, the
    // width is 118 and the radius 16.
    g.width = a + (kOpenWidth - a) * t;
    g.height = a + (g.menuHeight - a) * t;
    g.radius = a / 2 + (12 - a / 2) * t;
    // The panel is fully opaque by t = 0.5, well before it reaches full size.
    g.panelOpacity = easeOut(std::clamp(t / 0.5, 0.0, 1.0));
    // The content stays invisible until t = 0.15. At t = 0.575 its opacity is 0.5 and its offset
    // 8; both settle at t = 1.
    g.contentOpacity = std::clamp((t - 0.15) / 0.85, 0.0, 1.0);
    g.contentOffset = (1 - g.contentOpacity) * 16;
    return g;
}

OrvexAnchorMenuMath *OrvexAnchorMenuMath::create(QQmlEngine *, QJSEngine *)
{
    static auto *math = new OrvexAnchorMenuMath();
    return shareSingletonWithQml(math);
}

QVariantMap OrvexAnchorMenuMath::at(double t, double anchorSize, int entryCount) const
{
    const OrvexAnchorMenuGeometry g = OrvexAnchorMenuGeometry::at(t, anchorSize, entryCount);
    return {
        {QStringLiteral("menuHeight"), g.menuHeight},
        {QStringLiteral("width"), g.width},
        {QStringLiteral("height"), g.height},
        {QStringLiteral("radius"), g.radius},
        {QStringLiteral("panelOpacity"), g.panelOpacity},
        {QStringLiteral("contentOpacity"), g.contentOpacity},
        {QStringLiteral("contentOffset"), g.contentOffset},
    };
}
