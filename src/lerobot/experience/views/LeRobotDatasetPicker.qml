import QtQuick
import OrvexDeck

// A chip naming the project (or policy) a page works on; it chooses nothing itself.
Rectangle {
    id: picker

    property string label

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 38
    radius: 10
    color: OrvexTheme.palette.fill
    border.width: 1
    border.color: OrvexTheme.palette.border

    Row {
        id: row
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        LeRobotGlyph {
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE0AD
            size: 16
            color: OrvexTheme.palette.textSecondary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 232)
            text: picker.label
            font.pixelSize: 14
            font.weight: Font.DemiBold
            font.family: "monospace"
            color: OrvexTheme.palette.textPrimary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
