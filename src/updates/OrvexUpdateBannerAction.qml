import QtQuick
import OrvexDeck

// A pill button of the update banner: the primary action is filled with the accent,
// the others ("以后再说", "取消") with the neutral fill.
OrvexTapTarget {
    id: action

    property string label
    property bool primary: false

    objectName: "app-update-action-" + label
    semanticLabel: label
    borderRadius: 8
    pressedScale: 0.98
    pointerExitCancelsPress: true
    implicitWidth: text.implicitWidth + 24
    implicitHeight: 30

    Rectangle {
        anchors.fill: parent
        radius: 8
        readonly property color base: action.primary ? OrvexTheme.palette.accent : OrvexTheme.palette.fill
        color: action.pressed ? Qt.rgba(base.r, base.g, base.b, 0.76)
             : action.hovered ? Qt.rgba(base.r, base.g, base.b, 0.88) : base
        Text {
            id: text
            readonly property var textStyle: OrvexTextStyles.style(12.5, Font.Medium)
            anchors.centerIn: parent
            text: action.label
            font: textStyle.font
            color: action.primary ? OrvexTheme.palette.onAccent : OrvexTheme.palette.textSecondary
        }
    }
}
