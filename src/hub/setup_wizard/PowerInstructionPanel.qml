import QtQuick
import OrvexDeck

// Step 0: how to power the device on, three rows in one card.
Item {
    id: panel

    readonly property var rows: [
        { icon: 0xE140, title: "按下设备电源按钮", text: "确认按钮被按下后，设备会开始启动系统。" },
        { icon: 0xE109, title: "等待系统启动完成", text: "大多数产品开机完成后会复位、蜂鸣器长鸣一声或语音播报“准备就绪”。" },
        { icon: 0xE1AE, title: "进入连接流程", text: "开机完成后点击“下一步”，选择设备 Wi-Fi 或同一局域网。" },
    ]

    SetupPalette { id: tone }

    Rectangle {
        objectName: "jetson-power-instruction-card"
        anchors.centerIn: parent
        width: Math.min(660, panel.width)
        height: Math.min(panel.height, column.implicitHeight + 16)
        radius: 14
        color: tone.surface
        border.width: 1
        border.color: tone.border
        clip: true
        Column {
            id: column
            x: 20
            y: 8
            width: parent.width - 40
            Repeater {
                model: panel.rows
                Column {
                    required property var modelData
                    required property int index
                    width: column.width
                    Rectangle {
                        visible: index > 0
                        width: parent.width
                        height: 1
                        color: tone.divider
                    }
                    Item {
                        width: parent.width
                        height: Math.max(76, rowText.implicitHeight + 28)
                        Rectangle {
                            id: rowIcon
                            anchors.verticalCenter: parent.verticalCenter
                            width: 40
                            height: 40
                            radius: 10
                            color: tone.accentTint
                            Text {
                                anchors.centerIn: parent
                                font.family: OrvexIcons.family
                                font.pixelSize: 19
                                text: OrvexIcons.glyph(modelData.icon)
                                color: tone.accent
                            }
                        }
                        Column {
                            id: rowText
                            anchors.left: rowIcon.right
                            anchors.leftMargin: 16
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Text {
                                width: parent.width
                                text: modelData.title
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: tone.strongText
                                wrapMode: Text.Wrap
                            }
                            Text {
                                width: parent.width
                                text: modelData.text
                                font.pixelSize: 13
                                color: tone.secondaryText
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }
        }
    }
}
