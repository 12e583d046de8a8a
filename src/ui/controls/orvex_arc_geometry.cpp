#include "ui/controls/orvex_arc_geometry.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Half a pixel on either side of the stroke's edge ramps from full colour to none.
constexpr double kSoftEdge = 0.5;

QPointF polar(const QPointF &centre, double radius, double angle)
{
    return centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
}

void addTriangle(QList<OrvexArcVertex> &out, OrvexArcVertex a, OrvexArcVertex b, OrvexArcVertex c)
{
    out.append(a);
    out.append(b);
    out.append(c);
}

// Two triangles for the quad a-b-c-d (a, b on one side, d, c across).
void addQuad(QList<OrvexArcVertex> &out, OrvexArcVertex a, OrvexArcVertex b, OrvexArcVertex c, OrvexArcVertex d)
{
    addTriangle(out, a, b, c);
    addTriangle(out, a, c, d);
}

// A half disc of the cap at `centre`, bulging towards `facing` (radians).
void addCap(QList<OrvexArcVertex> &out, const QPointF &centre, double facing, double inner, double outer, float core)
{
    constexpr int kSteps = 10;
    const OrvexArcVertex middle{centre, core};
    for (int i = 0; i < kSteps; ++i) {
        const double a0 = facing - M_PI / 2 + M_PI * i / kSteps;
        const double a1 = facing - M_PI / 2 + M_PI * (i + 1) / kSteps;
        const OrvexArcVertex in0{polar(centre, inner, a0), core};
        const OrvexArcVertex in1{polar(centre, inner, a1), core};
        if (inner > 0)
            addTriangle(out, middle, in0, in1);
        addQuad(out, in0, in1, {polar(centre, outer, a1), 0.0f}, {polar(centre, outer, a0), 0.0f});
    }
}

} // namespace

QList<OrvexArcVertex> orvexArcTriangles(const OrvexArcStroke &stroke)
{
    QList<OrvexArcVertex> out;
    if (stroke.width <= 0 || stroke.radius <= 0 || stroke.sweepRadians == 0)
        return out;
    const double half = stroke.width / 2;
    // A stroke thinner than the soft edge is drawn as a fainter soft line.
    const double inner = std::max(0.0, half - kSoftEdge);
    const double outer = half + kSoftEdge;
    const float core = float(std::min(1.0, stroke.width));

    // The band: outer soft edge, core, inner soft edge; about two pixels per step.
    const double length = std::abs(stroke.sweepRadians) * stroke.radius;
    const int steps = std::max(8, int(std::ceil(length / 2)));
    const double rings[4] = {stroke.radius + outer, stroke.radius + inner, std::max(0.0, stroke.radius - inner),
                             std::max(0.0, stroke.radius - outer)};
    const float coverage[4] = {0.0f, core, core, 0.0f};
    for (int i = 0; i < steps; ++i) {
        const double a0 = stroke.startRadians + stroke.sweepRadians * i / steps;
        const double a1 = stroke.startRadians + stroke.sweepRadians * (i + 1) / steps;
        for (int ring = 0; ring < 3; ++ring) {
            if (ring == 1 && inner == 0)
                continue; // no core between two coinciding rings
            addQuad(out, {polar(stroke.centre, rings[ring], a0), coverage[ring]},
                    {polar(stroke.centre, rings[ring], a1), coverage[ring]},
                    {polar(stroke.centre, rings[ring + 1], a1), coverage[ring + 1]},
                    {polar(stroke.centre, rings[ring + 1], a0), coverage[ring + 1]});
        }
    }

    // Round caps, facing away from the arc along its tangent at each end.
    const double clockwise = stroke.sweepRadians > 0 ? 1 : -1;
    const double end = stroke.startRadians + stroke.sweepRadians;
    addCap(out, polar(stroke.centre, stroke.radius, stroke.startRadians), stroke.startRadians - clockwise * M_PI / 2,
           inner, outer, core);
    addCap(out, polar(stroke.centre, stroke.radius, end), end + clockwise * M_PI / 2, inner, outer, core);
    return out;
}
