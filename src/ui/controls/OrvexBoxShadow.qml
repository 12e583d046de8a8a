import QtQuick
import Qt5Compat.GraphicalEffects

// A soft shadow under a rounded box: place it as the box's sibling beneath it, filling
// the box. `blurRadius` is the shadow's blur extent, `offsetY` how far down it falls.
RectangularGlow {
    property real boxRadius: 0
    property real blurRadius: 16
    property real offsetY: 0

    x: 0
    y: offsetY
    glowRadius: blurRadius / 2
    spread: 0
    cornerRadius: boxRadius + glowRadius
    cached: true
}
