import QtQuick
import OrvexDeck

// A tappable card: the icon (red when destructive, else the accent), the title, an
// optional subtitle and a trailing chevron. The whole card takes the tap.
OrvexTapTarget {
    id: button

    property bool isIOS: false
    property int icon: 0
    property string title
    property string subtitle
    property bool destructive: false

    implicitHeight: surface.implicitHeight
    semanticLabel: title
    borderRadius: 14
    pressedScale: 0.98
    pointerExitCancelsPress: true

    MobileControlSurface {
        id: surface
        isIOS: button.isIOS
        width: button.width
        opacity: button.pressed ? 0.7 : 1

        Item {
            width: parent.width
            height: Math.max(24, texts.implicitHeight)
            Text {
                id: glyph
                anchors.verticalCenter: parent.verticalCenter
                font.family: OrvexIcons.family
                font.pixelSize: 20
                text: OrvexIcons.glyph(button.icon)
                color: button.destructive ? "#E05252" : "#F89232"
            }
            Column {
                id: texts
                anchors.left: glyph.right
                anchors.leftMargin: 12
                anchors.right: chevron.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: button.title
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: button.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
                }
                Text {
                    width: parent.width
                    visible: button.subtitle.length > 0
                    text: button.subtitle
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: button.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
                }
            }
            Text {
                id: chevron
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                font.family: OrvexIcons.family
                font.pixelSize: 16
                text: OrvexIcons.glyph(0xE06F) // chevron-right
                color: button.isIOS ? MobileTheme.ios.tertiaryLabel : MobileTheme.material.scheme.onSurfaceVariant
            }
        }
    }
}
