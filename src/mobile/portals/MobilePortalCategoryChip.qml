import QtQuick
import OrvexDeck

// A shortcut or category chip of the portal strips. iOS: a capsule of radius 17 with a
// 15-point icon and the label, in the accent at 16 % when selected, on the secondary
// background otherwise, fading to 0.72 while pressed. Android: the Material filter chip.
// Every tap, also on the selected chip, calls `onTap`.
Item {
    id: chip

    property bool isIOS: false
    property string label
    property int icon: 0
    property bool selected: false
    property var onTap: null

    readonly property color accent: "#f89232"

    implicitWidth: isIOS ? iosChip.implicitWidth : materialChip.implicitWidth
    implicitHeight: isIOS ? 34 : 32

    OrvexTapTarget {
        id: iosChip
        visible: chip.isIOS
        anchors.fill: parent
        implicitWidth: iosRow.implicitWidth + 28
        semanticLabel: chip.label
        selected: chip.selected
        borderRadius: 17
        pressedScale: 1
        pointerExitCancelsPress: true
        onTap: chip.isIOS ? chip.onTap : null

        Rectangle {
            anchors.fill: parent
            radius: 17
            color: chip.selected ? Qt.rgba(chip.accent.r, chip.accent.g, chip.accent.b, 0.16)
                                 : MobileTheme.ios.secondarySystemBackground
            opacity: iosChip.pressed ? 0.72 : 1
            Row {
                id: iosRow
                anchors.centerIn: parent
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: OrvexIcons.family
                    font.pixelSize: 15
                    text: OrvexIcons.glyph(chip.icon)
                    color: chip.selected ? chip.accent : MobileTheme.ios.secondaryLabel
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.label
                    font.pixelSize: 12
                    font.weight: chip.selected ? Font.DemiBold : Font.Medium
                    color: chip.selected ? chip.accent : MobileTheme.ios.label
                }
            }
        }
    }

    MobileFilterChip {
        id: materialChip
        visible: !chip.isIOS
        anchors.fill: parent
        label: chip.label
        icon: chip.icon
        selected: chip.selected
        onTap: chip.isIOS ? null : chip.onTap
    }
}
