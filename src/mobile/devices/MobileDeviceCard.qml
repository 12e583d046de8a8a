import QtQuick
import OrvexDeck

// A card of the products tab in either look: a 64 by 64 rounded product picture, the
// product's name over a one-line subtitle, and a trailing control. The iOS look is a card
// on the secondary grouped background that dims while pressed; the Android look a card
// on the low surface container with an outline and an ink ripple. A picture that cannot
// be drawn leaves the generic device icon.
OrvexTapTarget {
    id: card

    property bool isIOS: false
    property string name
    property string picture
    property string subtitle
    // Shown at the right; null leaves the room empty.
    property Component trailing: null

    readonly property color secondaryText: isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant

    implicitHeight: 88
    borderRadius: 18
    pressedScale: 1
    semanticLabel: name

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: card.isIOS ? MobileTheme.ios.secondarySystemBackground : MobileTheme.material.cardColor
        border.width: 1
        border.color: card.isIOS ? MobileTheme.ios.separator
                                 : Qt.rgba(MobileTheme.material.scheme.outlineVariant.r,
                                           MobileTheme.material.scheme.outlineVariant.g,
                                           MobileTheme.material.scheme.outlineVariant.b, 0.7)
        opacity: card.isIOS && card.pressed ? 0.78 : 1
    }
    MobileInkRipple {
        anchors.fill: parent
        radius: 18
        pressed: !card.isIOS && card.pressed
        origin: card.pressPoint
    }
    Component {
        id: genericDeviceIcon
        Item {
            Text {
                objectName: "mobile-device-card-generic-icon"
                anchors.centerIn: parent
                font.family: OrvexIcons.family
                font.pixelSize: 30
                text: OrvexIcons.glyph(0xE1BB)
                color: card.secondaryText
            }
        }
    }
    Row {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 14
        spacing: 12
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 64
            height: 64
            radius: 14
            clip: true
            color: card.isIOS ? MobileTheme.ios.tertiarySystemFill : MobileTheme.material.scheme.surfaceVariant
            ProductImage {
                anchors.fill: parent
                source: card.picture
                fit: DeviceProductImageFit.Cover
                fallback: genericDeviceIcon
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 64 - 24 - trailingBox.width
            spacing: 4
            Text {
                width: parent.width
                text: card.name
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: card.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
            }
            Text {
                width: parent.width
                text: card.subtitle
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 12
                color: card.secondaryText
            }
        }
        Loader {
            id: trailingBox
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: card.trailing
        }
    }
}
