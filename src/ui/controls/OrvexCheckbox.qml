import QtQuick
import OrvexDeck

// A labelled check box. It never changes `value` itself: a toggle calls
// `onChanged(!value)` and the owner passes the new value back. The whole row is the
// hit area; the box shows focus in its border and shrinks while pressed.
OrvexTapTarget {
    id: checkbox

    property bool value: false
    property var onChanged: null
    property string label
    property real size: 18
    // null: the palette's textPrimary, accent, border; the check mark is white.
    property var labelColor: null
    property var activeColor: null
    property var borderColor: null
    property color checkColor: "white"

    readonly property color _active: activeColor !== null && activeColor !== undefined ? activeColor : OrvexTheme.palette.accent
    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)
    readonly property var _labelStyle: OrvexTextStyles.style(12.5, Font.Medium, 0)

    onTap: typeof onChanged === "function" ? () => checkbox.onChanged(!checkbox.value) : null
    semanticLabel: label
    pressedScale: 1
    drawsFocusRing: false
    pointerExitCancelsPress: true
    implicitWidth: size + 9 + labelText.implicitWidth
    implicitHeight: Math.max(28, size, labelText.height)

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: value

    Rectangle {
        id: box
        objectName: "orvex-checkbox-box"
        anchors.verticalCenter: parent.verticalCenter
        width: checkbox.size
        height: checkbox.size
        radius: 5
        border.width: checkbox.focusHighlighted ? 1.5 : 1
        border.color: checkbox.focusHighlighted ? OrvexTheme.palette.focusRing
                    : checkbox.value ? checkbox._active
                    : checkbox.hovered ? OrvexTheme.palette.textTertiary
                    : (checkbox.borderColor !== null && checkbox.borderColor !== undefined
                       ? checkbox.borderColor : OrvexTheme.palette.border)
        color: checkbox.value ? checkbox._active
             : checkbox.hovered ? OrvexTheme.palette.fill
             : Qt.rgba(OrvexTheme.palette.fill.r, OrvexTheme.palette.fill.g, OrvexTheme.palette.fill.b, 0)
        scale: checkbox.pressed && !OrvexPageMotion.animationsDisabled ? 0.92 : 1
        Behavior on color { ColorAnimation { duration: checkbox._fadeMs } }
        Behavior on border.color { ColorAnimation { duration: checkbox._fadeMs } }
        Behavior on scale {
            NumberAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(90) }
        }

        Text {
            objectName: "orvex-checkbox-check"
            Accessible.ignored: true
            anchors.centerIn: parent
            visible: checkbox.value
            font.family: OrvexIcons.family
            font.pixelSize: Math.round(checkbox.size * 0.78)
            text: OrvexIcons.glyph(0xE06C)
            color: checkbox.checkColor
        }
    }

    Text {
        id: labelText
        Accessible.ignored: true
        anchors.verticalCenter: parent.verticalCenter
        x: checkbox.size + 9
        width: Math.min(implicitWidth, Math.max(0, checkbox.width - x))
        text: checkbox.label
        wrapMode: Text.Wrap
        font: checkbox._labelStyle.font
        color: checkbox.labelColor !== null && checkbox.labelColor !== undefined
               ? checkbox.labelColor : OrvexTheme.palette.textPrimary
    }
}
