import QtQuick
import OrvexDeck

// The bar of a rail grip: in the primary text colour while dragged, else the muted one
// at 55 %; shown only while hovered or dragged.
Rectangle {
    id: grip

    property bool hovered: false
    property bool active: false
    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(120)

    radius: 2
    color: active ? OrvexTheme.palette.textPrimary
                  : Qt.rgba(OrvexTheme.palette.textTertiary.r, OrvexTheme.palette.textTertiary.g,
                            OrvexTheme.palette.textTertiary.b, 0.55)
    opacity: hovered || active ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: grip._fadeMs } }
    Behavior on width { NumberAnimation { duration: grip._fadeMs } }
    Behavior on height { NumberAnimation { duration: grip._fadeMs } }
}
