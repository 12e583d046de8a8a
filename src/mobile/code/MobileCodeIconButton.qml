import QtQuick
import OrvexDeck

// A toolbar glyph button of the Code section: at least 34 by 34, the glyph in the label
// colour (or `tint`), faded while disabled, a spinner in its place while `spinning`, and
// in the Android look a tooltip. `onPressed` null disables it.
OrvexTapTarget {
    id: button

    property bool isIOS: false
    property int glyph: 0
    property string tooltip
    property var onPressed: null
    property bool spinning: false
    property color tint: colors.label
    property real glyphSize: 20

    readonly property MobileCodeColors colors: MobileCodeColors { isIOS: button.isIOS }

    implicitWidth: 36
    implicitHeight: 36
    borderRadius: 18
    semanticLabel: tooltip
    onTap: onPressed

    Text {
        anchors.centerIn: parent
        visible: !button.spinning
        font.family: OrvexIcons.family
        font.pixelSize: button.glyphSize
        text: button.glyph > 0 ? OrvexIcons.glyph(button.glyph) : ""
        color: button.tint
        opacity: button.enabled ? (button.pressed ? 0.55 : 1) : 0.35
    }
    MobileActivityIndicator {
        anchors.centerIn: parent
        visible: button.spinning
        width: 16
        height: 16
        isIOS: button.isIOS
    }
    OrvexToolTip {
        shown: !button.isIOS && button.hovered && button.tooltip.length > 0
        text: button.tooltip
    }
}
