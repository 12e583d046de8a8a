import QtQuick
import OrvexDeck

// Where a picture of a robot-side feature would be: a rounded surface with the feature's
// icon above a label.
Rectangle {
    property string label
    property int icon: 0

    color: OrvexTheme.palette.surface
    border.width: 1
    border.color: OrvexTheme.palette.border

    Column {
        anchors.centerIn: parent
        spacing: 10
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: OrvexIcons.glyph(parent.parent.icon)
            font.family: OrvexIcons.family
            font.pixelSize: 30
            color: OrvexTheme.palette.textTertiary
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: parent.parent.label
            font.pixelSize: 13
            color: OrvexTheme.palette.textTertiary
        }
    }
}
