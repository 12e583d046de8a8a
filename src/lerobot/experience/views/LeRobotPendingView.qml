import QtQuick
import OrvexDeck

// What a step or section shows until its own view arrives: its name and what comes there.
Item {
    id: pending

    property string name
    property string detail: "此部分将在后续版本中提供。"

    objectName: "lerobot-pending-" + name
    implicitHeight: 220

    Column {
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 40)
        spacing: 10
        LeRobotGlyph {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: 0xE0F4
            size: 32
            color: OrvexTheme.palette.textTertiary
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: pending.name
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: OrvexTheme.palette.textPrimary
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: pending.detail
            font.pixelSize: 13
            color: OrvexTheme.palette.textSecondary
            wrapMode: Text.Wrap
        }
    }
}
