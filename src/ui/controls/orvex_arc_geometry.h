#pragma once

#include <QList>
#include <QPointF>

// The triangles of a round-capped circular arc stroke, with a one-pixel soft edge:
// every vertex carries the share of the stroke colour it shows (1 inside the stroke,
// 0 half a pixel beyond its edge), so the arc is antialiased by interpolation alone and
// draws with the same vertex-colour pipeline as a plain rectangle.
struct OrvexArcVertex {
    QPointF position;
    float coverage = 0;
};

struct OrvexArcStroke {
    QPointF centre;
    double radius = 0;      // of the stroke's middle line
    double width = 0;       // of the stroke
    double startRadians = 0;
    double sweepRadians = 0; // positive: clockwise on screen (y grows downwards)
};

// Three vertices per triangle; empty when there is nothing to draw.
QList<OrvexArcVertex> orvexArcTriangles(const OrvexArcStroke &stroke);
