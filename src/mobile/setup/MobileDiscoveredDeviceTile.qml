import QtQuick
import Qt5Compat.GraphicalEffects
import OrvexDeck

// One discovered device as a picture card: the product picture (or a device icon), a
// frosted caption with its name and address, "已选择" or the online dot in the corner,
// and, while its login runs, the picture blurred and darkened under "正在连接".
// `device` is a map {name, picture, address, ...}.
MobileSetupPressable {
    id: tile

    property var device: ({})
    property bool connecting: false
    property bool connected: false

    implicitHeight: width / 1.72
    radius: 18

    MobileSetupColors { id: colors; isIOS: tile.isIOS }

    Component {
        id: deviceIcon
        Item {
            Text {
                anchors.centerIn: parent
                font.family: OrvexIcons.family
                font.pixelSize: 44
                text: OrvexIcons.glyph(0xE1BB) // bot
                color: colors.secondaryText
            }
        }
    }
    Rectangle {
        id: pictureBox
        anchors.fill: parent
        radius: tile.radius
        clip: true
        color: tile.isIOS ? MobileTheme.ios.tertiarySystemFill : MobileTheme.material.scheme.surfaceVariant
        ProductImage {
            anchors.fill: parent
            anchors.bottomMargin: 36
            source: tile.device.picture || ""
            fallback: deviceIcon
        }
    }
    FastBlur {
        objectName: "mobile-device-tile-connecting"
        anchors.fill: pictureBox
        source: pictureBox
        radius: 32
        visible: tile.connecting
        // Keeps to the card's rounded corners.
        layer.enabled: visible
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: pictureBox.width
                height: pictureBox.height
                radius: tile.radius
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: tile.radius
        visible: tile.connecting
        color: Qt.rgba(0, 0, 0, 0.45)
        Text {
            anchors.centerIn: parent
            text: "正在连接"
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: "white"
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 36
        radius: tile.radius
        color: Qt.rgba(0, 0, 0, 0.38)
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.radius
            color: parent.color
        }
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width / 2
            text: tile.device.name || ""
            elide: Text.ElideRight
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: "white"
        }
        Text {
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: tile.device.address || ""
            font.pixelSize: 12
            color: Qt.rgba(1, 1, 1, 0.85)
        }
    }
    Item {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        width: Math.max(dot.width, pill.width)
        height: Math.max(dot.height, pill.height)
        MobileSetupOnlineDot {
            id: dot
            anchors.right: parent.right
            opacity: tile.connected ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: colors.motion } }
        }
        MobileSetupStatusPill {
            id: pill
            objectName: "mobile-device-tile-selected"
            anchors.right: parent.right
            label: "已选择"
            opacity: !tile.connected && tile.selected ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: colors.motion } }
        }
    }
}
