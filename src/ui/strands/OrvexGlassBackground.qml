import QtQuick
import OrvexDeck

// The full-window translucent backdrop behind glass surfaces; opaque when the platform
// prefers opaque materials (high contrast, accessible navigation).
Rectangle {
    objectName: "orvex-glass-background"
    readonly property color base: OrvexTheme.colors.glassBackground
    color: Qt.rgba(base.r, base.g, base.b,
                   OrvexAccessibility.prefersOpaqueMaterials ? 1 : (OrvexTheme.dark ? 0.46 : 0.5))
}
