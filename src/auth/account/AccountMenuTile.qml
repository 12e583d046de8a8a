import QtQuick
import OrvexDeck

// A page or action tile of the account window's menu column: an 18 px icon and the
// label on a rounded background; selected tiles use the accent, the destructive tile
// the danger colour.
OrvexTapTarget {
    id: tile

    property int icon: 0
    property string label
    property bool destructive: false

    readonly property color contentColor: destructive ? OrvexTheme.colors.danger
        : selected ? OrvexTheme.colors.accent : OrvexTheme.colors.textSecondary

    implicitHeight: 40
    borderRadius: 10
    pressedScale: 0.98
    semanticLabel: label

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: tile.selected ? OrvexTheme.colors.selectedFill
            : tile.hovered ? (tile.destructive ? Qt.alpha(OrvexTheme.colors.danger, 0.12) : OrvexTheme.colors.fill)
            : "transparent"
        Behavior on color {
            ColorAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140) }
        }
    }
    Row {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: OrvexIcons.glyph(tile.icon)
            font.family: OrvexIcons.family
            font.pixelSize: 18
            color: tile.contentColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: tile.label
            color: tile.contentColor
            font.pixelSize: 14
            font.weight: tile.selected ? Font.DemiBold : Font.Medium
        }
    }
}
