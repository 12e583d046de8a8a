import QtQuick
import OrvexDeck

// The frame's joints on a card: each row's name, then the recorded position and the
// demonstrated command ("-" where the episode has no value).
Rectangle {
    id: card

    // [{ name, state, action }]
    property var rows: []

    radius: 10
    color: OrvexTheme.palette.surface
    border.width: 1
    border.color: OrvexTheme.palette.border
    clip: true

    Column {
        x: 14
        y: 12
        width: parent.width - 28
        spacing: 2
        Text {
            text: "机械臂动作"
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: OrvexTheme.palette.textPrimary
        }
        Text {
            text: "记录位置 / 示范指令"
            font.pixelSize: 12
            color: OrvexTheme.palette.textSecondary
            bottomPadding: 6
        }
        Repeater {
            model: card.rows
            Column {
                required property var modelData
                required property int index
                width: parent.width
                Rectangle {
                    visible: index > 0
                    width: parent.width
                    height: 1
                    color: OrvexTheme.palette.separator
                }
                Item {
                    width: parent.width
                    height: 30
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.name
                        font.pixelSize: 13
                        color: OrvexTheme.palette.textSecondary
                    }
                    Text {
                        objectName: "lerobot-episode-joint-" + index
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.state + " / " + modelData.action
                        font.family: "monospace"
                        font.pixelSize: 12
                        color: OrvexTheme.palette.textPrimary
                    }
                }
            }
        }
    }
}
