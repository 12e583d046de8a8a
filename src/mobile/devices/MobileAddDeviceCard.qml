import QtQuick
import OrvexDeck

// The last card of the products tab: leads into connecting a new device.
OrvexTapTarget {
    id: card

    property bool isIOS: false
    property var onAdd: null

    objectName: "my-devices-add-card"
    implicitHeight: 112
    borderRadius: 18
    pressedScale: 0.98
    semanticLabel: "连接新设备"
    onTap: typeof onAdd === "function" ? () => card.onAdd() : null

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: card.isIOS ? MobileTheme.ios.secondarySystemBackground : MobileTheme.material.cardColor
        border.width: 1
        border.color: card.isIOS ? MobileTheme.ios.separator : MobileTheme.material.cardBorder
    }
    Row {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 16
        spacing: 14
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            radius: 24
            color: Qt.rgba(0xF8 / 255, 0x92 / 255, 0x32 / 255, 0.12)
            Text {
                anchors.centerIn: parent
                font.family: OrvexIcons.family
                font.pixelSize: 24
                text: OrvexIcons.glyph(0xE13D) // plus
                color: "#F89232"
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 48 - 28 - 28
            spacing: 4
            Text {
                text: "连接新设备"
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: card.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
            }
            Text {
                width: parent.width
                text: "选择产品系列开始连接"
                elide: Text.ElideRight
                font.pixelSize: 13
                color: card.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 20
            text: OrvexIcons.glyph(0xE06F) // chevron-right
            color: card.isIOS ? MobileTheme.ios.tertiaryLabel : MobileTheme.material.scheme.onSurfaceVariant
        }
    }
}
