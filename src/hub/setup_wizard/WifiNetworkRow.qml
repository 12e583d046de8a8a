import QtQuick
import OrvexDeck

// One network of the list: name, "推荐" for a robot hotspot, "已连接", a lock for a
// secure network and the signal bars; a wired connection shows a port and no bars. The
// selected row is filled and outlined.
OrvexTapTarget {
    id: row

    property var network: ({})
    property bool isSelected: false

    SetupPalette { id: tone }

    objectName: "wifi-network-" + network.ssid
    semanticLabel: network.ssid + (network.recommended ? "，推荐" : "")
    selected: isSelected
    pointerExitCancelsPress: true
    implicitHeight: 48
    height: 48

    Rectangle {
        width: row.width
        height: row.height
        radius: 8
        color: row.isSelected ? tone.selectedRowFill : (row.hovered ? tone.fieldFill : "transparent")
        border.width: row.isSelected ? 1 : 0
        border.color: tone.accentBorder
    }
    Row {
        x: 12
        width: row.width - 24
        height: row.height
        spacing: 8
        Text {
            id: wifiIcon
            objectName: row.network.wired === true ? "wired-connection-icon" : "wifi-network-icon"
            anchors.verticalCenter: parent.verticalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 16
            text: OrvexIcons.glyph(row.network.wired === true ? 0xE620 : 0xE1AE) // ethernet-port or wifi
            color: tone.secondaryText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width - wifiIcon.width - trailing.width - badges.width - 3 * parent.spacing)
            text: row.network.ssid
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 14
            font.weight: row.isSelected ? Font.DemiBold : Font.Normal
            color: tone.strongText
        }
        Row {
            id: badges
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Repeater {
                model: (row.network.recommended ? ["推荐"] : []).concat(row.network.connected ? ["已连接"] : [])
                Rectangle {
                    required property string modelData
                    width: badgeText.implicitWidth + 12
                    height: 20
                    radius: 10
                    color: tone.accentTint
                    border.width: 1
                    border.color: tone.accentBorder
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: modelData
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: tone.accent
                    }
                }
            }
        }
    }
    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.network.secure === true
            font.family: OrvexIcons.family
            font.pixelSize: 13
            text: OrvexIcons.glyph(0xE10B) // lock
            color: tone.mutedText
        }
        WifiSignalBars {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.network.wired !== true
            bars: row.network.bars !== undefined ? row.network.bars : 0
        }

    }
}
