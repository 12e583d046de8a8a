#include "ui/controls/orvex_arc_geometry.h"
#include "ui/controls/orvex_arc_item.h"

#include <QImage>
#include <QQuickWindow>
#include <QTest>
#include <QtMath>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// The colour share drawn at `p`: interpolated inside the triangle holding it (the most
// where triangles overlap), nothing where no triangle holds it.
std::optional<double> coverageAt(const QList<OrvexArcVertex> &triangles, QPointF p)
{
    std::optional<double> best;
    for (qsizetype i = 0; i + 2 < triangles.size(); i += 3) {
        const QPointF a = triangles[i].position, b = triangles[i + 1].position, c = triangles[i + 2].position;
        const double area = (b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y());
        if (std::abs(area) < 1e-12)
            continue;
        const double wb = ((p.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (p.y() - a.y())) / area;
        const double wc = ((b.x() - a.x()) * (p.y() - a.y()) - (p.x() - a.x()) * (b.y() - a.y())) / area;
        const double wa = 1 - wb - wc;
        if (wa < -1e-9 || wb < -1e-9 || wc < -1e-9)
            continue;
        const double value = wa * triangles[i].coverage + wb * triangles[i + 1].coverage + wc * triangles[i + 2].coverage;
        best = std::max(best.value_or(0.0), value);
    }
    return best;
}

QPointF onCircle(QPointF centre, double radius, double angle)
{
    return centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
}

const QPointF kCentre(50, 50);

// A 20-radius, 4-wide stroke from twelve o'clock over a quarter turn in either direction.
OrvexArcStroke quarter(double direction)
{
    return {kCentre, 20, 4, -M_PI / 2, direction * M_PI / 2};
}

struct Probe {
    const char *where;
    double direction; // +1 clockwise on screen, -1 the other way
    QPointF point;
    double expected; // -1: nothing drawn there
};

TEST(OrvexArcGeometry, StrokeCapsAndSoftEdgesCoverWhatTheyShould)
{
    const double top = -M_PI / 2;
    const QPointF start = onCircle(kCentre, 20, top); // (50, 30)
    const Probe probes[] = {
        {"middle of the band", 1, onCircle(kCentre, 20, top + M_PI / 4), 1},
        {"middle of the band, other way", -1, onCircle(kCentre, 20, top - M_PI / 4), 1},
        {"inside the outer edge", 1, onCircle(kCentre, 21.4, top + M_PI / 4), 1},
        {"on the outer edge", 1, onCircle(kCentre, 22, top + M_PI / 4), 0.5},
        {"beyond the outer soft edge", 1, onCircle(kCentre, 22.6, top + M_PI / 4), -1},
        {"on the inner edge", 1, onCircle(kCentre, 18, top + M_PI / 4), 0.5},
        {"beyond the inner soft edge", 1, onCircle(kCentre, 17.4, top + M_PI / 4), -1},
        // A round cap reaches half a stroke past the end, along the tangent.
        {"start cap, inside", 1, start + QPointF(-1.4, 0), 1},
        {"start cap, edge", 1, start + QPointF(-2, 0), 0.5},
        {"start cap, beyond", 1, start + QPointF(-2.6, 0), -1},
        {"start cap of the other way, inside", -1, start + QPointF(1.4, 0), 1},
        {"end cap, inside", 1, onCircle(kCentre, 20, 0) + QPointF(0, 1.4), 1},
        {"end cap, beyond", 1, onCircle(kCentre, 20, 0) + QPointF(0, 2.6), -1},
        // Round, not square: the cap's corner stays empty.
        {"start cap corner", 1, start + QPointF(-1.9, -1.9), -1},
        {"the gap", 1, onCircle(kCentre, 20, M_PI), -1},
        {"the gap of the other way", -1, onCircle(kCentre, 20, 0), -1},
    };
    for (const Probe &probe : probes) {
        SCOPED_TRACE(probe.where);
        const QList<OrvexArcVertex> triangles = orvexArcTriangles(quarter(probe.direction));
        ASSERT_EQ(triangles.size() % 3, 0);
        const std::optional<double> coverage = coverageAt(triangles, probe.point);
        if (probe.expected < 0) {
            EXPECT_FALSE(coverage.has_value() && *coverage > 1e-6) << *coverage;
        } else {
            ASSERT_TRUE(coverage.has_value());
            EXPECT_NEAR(*coverage, probe.expected, 0.05);
        }
    }
}

TEST(OrvexArcGeometry, ThinAndEmptyStrokes)
{
    // Thinner than a pixel: a fainter soft line, never more than its share.
    const QList<OrvexArcVertex> thin = orvexArcTriangles({kCentre, 20, 0.6, -M_PI / 2, M_PI});
    const std::optional<double> middle = coverageAt(thin, onCircle(kCentre, 20, 0));
    ASSERT_TRUE(middle.has_value());
    EXPECT_NEAR(*middle, 0.6, 0.05);

    EXPECT_TRUE(orvexArcTriangles({kCentre, 20, 0, 0, M_PI}).isEmpty());
    EXPECT_TRUE(orvexArcTriangles({kCentre, 0, 2, 0, M_PI}).isEmpty());
    EXPECT_TRUE(orvexArcTriangles({kCentre, 20, 2, 0, 0}).isEmpty());
}

} // namespace

// Drawn by the window's own renderer (OpenGL under the test display): from twelve
// o'clock clockwise over half a turn, in the colour given, blended as a premultiplied one.
TEST(OrvexArcItem, DrawsItsSweepInItsColour)
{
    struct ColourCase {
        QColor colour;
        QColor expected; // over black
    };
    const ColourCase colours[] = {{QColor(255, 0, 0), QColor(255, 0, 0)}, {QColor(255, 0, 0, 128), QColor(128, 0, 0)}};
    for (const ColourCase &colourCase : colours) {
        SCOPED_TRACE(colourCase.colour.name(QColor::HexArgb).toStdString());
        QQuickWindow window;
        window.setColor(Qt::black);
        window.resize(40, 40);
        OrvexArcItem arc(window.contentItem());
        arc.setSize(QSizeF(40, 40));
        arc.setColor(colourCase.colour);
        arc.setStrokeWidth(4);
        arc.setSweep(0.5);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage image = window.grabWindow();
        ASSERT_EQ(image.size(), QSize(40, 40));
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
                   && std::abs(a.blue() - b.blue()) <= 3;
        };
        for (const QPoint drawn : {QPoint(20, 2), QPoint(37, 20), QPoint(20, 37)})
            EXPECT_TRUE(near(image.pixelColor(drawn), colourCase.expected))
                << drawn.x() << "," << drawn.y() << ": " << image.pixelColor(drawn).name().toStdString();
        for (const QPoint empty : {QPoint(2, 20), QPoint(20, 20)})
            EXPECT_TRUE(near(image.pixelColor(empty), Qt::black)) << empty.x() << "," << empty.y();
    }
}
