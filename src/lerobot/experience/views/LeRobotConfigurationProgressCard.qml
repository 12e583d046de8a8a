import QtQuick
import OrvexDeck

// The overall configuration progress with the action that continues it.
LeRobotWorkbenchCard {
    id: card

    property real fraction: 0
    property int completedCount: 0
    property bool allDone: false
    property string nextTitle
    property var onAction: null

    objectName: "lerobot-configuration-progress"

    Row {
        width: parent.width
        spacing: 16
        Column {
            width: parent.width - actionButton.width - 16
            spacing: 8
            Item {
                width: parent.width
                height: 20
                Text {
                    text: "配置进度"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: OrvexTheme.palette.textPrimary
                }
                Text {
                    objectName: "lerobot-configuration-count"
                    anchors.right: parent.right
                    text: "已完成 " + card.completedCount + "/6"
                    font.pixelSize: 13
                    color: OrvexTheme.palette.textSecondary
                }
            }
            OrvexProgressBar {
                width: parent.width
                height: 6
                value: Math.max(0, Math.min(1, card.fraction))
                semanticLabel: "配置进度"
            }
            Text {
                objectName: "lerobot-configuration-next"
                width: parent.width
                text: card.allDone ? "配置已完成，可以开始采集体验。" : "下一步：" + card.nextTitle
                font.pixelSize: 13
                color: OrvexTheme.palette.textSecondary
            }
        }
        LeRobotPrimaryActionButton {
            id: actionButton
            objectName: "lerobot-configuration-primary"
            anchors.verticalCenter: parent.verticalCenter
            label: card.allDone ? "进入采集" : "继续配置"
            onPressed: card.onAction
        }
    }
}
