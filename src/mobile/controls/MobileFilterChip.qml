import QtQuick
import OrvexDeck

// The Android look's compact filter chip: 32 high with its icon as the avatar and the
// label, outlined when off and filled with the secondary container when selected; the
// tap area is the chip itself (no 48-point minimum).
OrvexTapTarget {
    id: chip

    property string label
    property int icon: 0
    // `selected` (of the tap target) marks the chip as chosen.

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 32
    semanticLabel: label
    borderRadius: 8
    pressedScale: 1
    pointerExitCancelsPress: true

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: chip.selected ? MobileTheme.material.scheme.secondaryContainer : "transparent"
        border.width: chip.selected ? 0 : 1
        border.color: MobileTheme.material.scheme.outlineVariant
        // The pressed state layer.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: MobileTheme.material.scheme.onSurface
            opacity: chip.pressed ? 0.1 : 0
        }
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.icon !== 0
            font.family: OrvexIcons.family
            font.pixelSize: 16
            text: OrvexIcons.glyph(chip.icon)
            color: chip.selected ? MobileTheme.material.scheme.onSecondaryContainer : MobileTheme.material.scheme.primary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            font.pixelSize: 14
            font.weight: Font.Medium
            color: chip.selected ? MobileTheme.material.scheme.onSecondaryContainer
                                 : MobileTheme.material.scheme.onSurfaceVariant
        }
    }
}
