import QtQuick
import OrvexDeck

// The wide-window showcase: a light rounded panel in both themes, the halftone waves
// filling it, the logo tile with the product name and the slogan centred on them.
LoginEntrance {
    id: panel

    delay: 0
    offset: 12
    startScale: 0.97

    Rectangle {
        width: panel.width
        height: panel.height
        radius: 24
        color: "#F2F3F5"
        clip: true

        HalftoneWaves {
            anchors.fill: parent
        }

        Column {
            anchors.centerIn: parent
            spacing: 22

            LoginEntrance {
                anchors.horizontalCenter: parent.horizontalCenter
                width: nameRow.implicitWidth
                height: nameRow.implicitHeight
                delay: 200
                offset: -16
                Row {
                    id: nameRow
                    spacing: 12
                    Rectangle {
                        width: 44
                        height: 44
                        radius: 12
                        color: "#1B1C1F"
                        OrvexLogoMark {
                            anchors.centerIn: parent
                            size: 28
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "OrvexDeck"
                        color: "#17181B"
                        font.pixelSize: 24
                        font.bold: true
                    }
                }
            }
            LoginEntrance {
                anchors.horizontalCenter: parent.horizontalCenter
                width: slogan.implicitWidth
                height: slogan.implicitHeight
                delay: 300
                offset: 16
                Text {
                    id: slogan
                    text: "你的一站式\n机器人工作台"
                    horizontalAlignment: Text.AlignHCenter
                    color: "#17181B"
                    font.pixelSize: 38
                    font.bold: true
                }
            }
        }
    }
}
