import QtQuick
import OrvexDeck

// One Wi-Fi network of the onboarding's list: padlock or Wi-Fi icon, the name with "推荐"
// for a robot's hotspot, "当前已连接" for the joined network, the signal and the selection
// mark. `network` is a map {ssid, signalPercent, secure, connected, recommended, wired}: a
// computer without Wi-Fi lists its cable, with a port for its icon.
MobileSetupPressable {
    id: tile

    property var network: ({})

    implicitHeight: 64
    background: colors.card

    MobileSetupColors { id: colors; isIOS: tile.isIOS }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 12
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            objectName: "mobile-wifi-tile-icon"
            font.family: OrvexIcons.family
            font.pixelSize: 20
            text: OrvexIcons.glyph(tile.network.wired === true ? 0xE620 : tile.network.secure ? 0xE10B : 0xE1AE) // ethernet-port : lock : wifi
            color: tile.selected ? colors.accent : colors.secondaryText
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 22 - signal.width - 24 - 36
            spacing: 3
            Row {
                width: parent.width
                spacing: 6
                Text {
                    id: name
                    width: Math.min(implicitWidth, parent.width - (pill.visible ? pill.width + 6 : 0))
                    text: tile.network.ssid || ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: colors.primaryText
                }
                MobileSetupStatusPill {
                    id: pill
                    anchors.verticalCenter: name.verticalCenter
                    visible: tile.network.recommended === true
                    label: "推荐"
                }
            }
            Text {
                visible: tile.network.connected === true
                text: tile.network.wired === true ? "有线网络，当前已连接" : "当前已连接"
                font.pixelSize: 12
                color: colors.success
            }
        }
        Text {
            id: signal
            anchors.verticalCenter: parent.verticalCenter
            objectName: "mobile-wifi-tile-signal"
            readonly property bool known: tile.network.signalPercent !== undefined && tile.network.signalPercent !== null
            width: known ? implicitWidth : 0
            visible: known
            text: known ? tile.network.signalPercent + "%" : ""
            font.pixelSize: 13
            color: colors.secondaryText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            font.family: OrvexIcons.family
            font.pixelSize: 22
            text: OrvexIcons.glyph(tile.selected ? 0xE226 : 0xE076) // circle-check : circle
            color: tile.selected ? colors.accent : colors.neutral
        }
    }
}
