import QtQuick
import OrvexDeck

// A chip of the composer's option row (the model, the thinking effort): icon, label and
// a downward chevron in the secondary colour on the chip fill (the Android look with an
// outline). `onPressed` null disables it.
OrvexTapTarget {
    id: chip

    property bool isIOS: false
    property QtObject colors: null
    property int icon: 0
    property string label
    property var onPressed: null

    implicitWidth: row.implicitWidth + 18
    implicitHeight: 27
    semanticLabel: label
    borderRadius: isIOS ? height / 2 : 8
    pressedScale: 1
    pointerExitCancelsPress: true
    onTap: onPressed

    Rectangle {
        anchors.fill: parent
        radius: chip.borderRadius
        color: chip.pressed ? Qt.darker(chip.colors.chipFill, 1.08) : chip.colors.chipFill
        border.width: chip.isIOS ? 0 : 1
        border.color: chip.colors.separator
    }
    Row {
        id: row
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0
        opacity: chip.enabled ? 1 : 0.45
        Text {
            anchors.verticalCenter: parent.verticalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 14
            text: OrvexIcons.glyph(chip.icon)
            color: chip.colors.secondary
        }
        Item { width: 5; height: 1 }
        Text {
            objectName: "mobile-agent-option-label"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 126)
            text: chip.label
            font.pixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
            color: chip.colors.secondary
        }
        Item { width: 3; height: 1 }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 13
            text: OrvexIcons.glyph(0xE06D) // chevron-down
            color: chip.colors.secondary
        }
    }
}
