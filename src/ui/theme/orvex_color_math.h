#pragma once

#include <QColor>

// Colour arithmetic shared by the theme and the product palette, on 8-bit ARGB
// values so that derived colours are exact and comparable.
namespace OrvexColorMath {

// foreground composited over background (source-over).
QColor blend(const QColor &foreground, const QColor &background);

// color with its opacity replaced (not multiplied) by opacity, 0..1.
QColor withAlpha(const QColor &color, double opacity);

} // namespace OrvexColorMath
