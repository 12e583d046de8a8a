import QtQuick
import OrvexDeck

// A square icon button with a tooltip, which is also its accessibility label.
// `onPressed` is its callback; null disables it. The glyph alone shrinks while pressed.
OrvexTapTarget {
    id: button

    // An icon code point.
    property int icon: 0
    property string tooltip
    property var onPressed: null
    property real size: 32
    property real iconSize: 17
    property bool destructive: false
    // null: the palette's textSecondary.
    property var color: null
    // null: the palette's fillStrong.
    property var highlightColor: null
    // Shows the tooltip under the button instead of above it: for buttons just below the
    // window's own buttons, which a tooltip above would cover.
    property bool tooltipBelow: false

    readonly property bool highlighted: selected || hovered || pressed
    readonly property color glyphColor: {
        const p = OrvexTheme.palette
        if (destructive)
            return p.danger
        if (selected)
            return p.accent
        if (interactive)
            return color !== null && color !== undefined ? color : p.textSecondary
        return Qt.rgba(p.textTertiary.r, p.textTertiary.g, p.textTertiary.b, 0.45)
    }
    readonly property color _highlight: highlightColor !== null && highlightColor !== undefined
        ? highlightColor : OrvexTheme.palette.fillStrong
    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)

    onTap: typeof onPressed === "function" ? onPressed : null
    semanticLabel: tooltip
    borderRadius: 7
    pressedScale: 1
    drawsFocusRing: false
    pointerExitCancelsPress: true
    implicitWidth: size
    implicitHeight: size

    Rectangle {
        objectName: "orvex-icon-button-box"
        anchors.fill: parent
        radius: 7
        color: button.highlighted ? button._highlight
                                  : Qt.rgba(button._highlight.r, button._highlight.g, button._highlight.b, 0)
        border.width: button.focusHighlighted ? 1 : 0
        border.color: OrvexTheme.palette.focusRing
        Behavior on color { ColorAnimation { duration: button._fadeMs } }

        Text {
            objectName: "orvex-icon-button-glyph"
            Accessible.ignored: true
            anchors.centerIn: parent
            font.family: OrvexIcons.family
            font.pixelSize: Math.round(button.iconSize)
            text: OrvexIcons.glyph(button.icon)
            color: button.glyphColor
            scale: button.pressed && !OrvexPageMotion.animationsDisabled ? 0.92 : 1
            Behavior on color { ColorAnimation { duration: button._fadeMs } }
            Behavior on scale {
                NumberAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(90) }
            }
        }
    }

    OrvexToolTip {
        objectName: "orvex-icon-button-tooltip"
        shown: button.hovered && button.tooltip.length > 0
        text: button.tooltip
        y: button.tooltipBelow ? button.height + 3 : -implicitHeight - 3
    }
}
