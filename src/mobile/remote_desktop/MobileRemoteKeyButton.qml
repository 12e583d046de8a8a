import QtQuick
import OrvexDeck

// A key of the remote keyboard row. iOS look: a small filled button (text 13, radius
// 8), the system blue while latched, light grey otherwise. Android look: a compact
// filter chip for a latch (selected while latched), a compact outlined button for a key.
OrvexTapTarget {
    id: key

    property bool isIOS: false
    property string label
    property bool latch: false
    property bool latched: false
    property var onPressed: null

    implicitWidth: Math.max(key.isIOS ? 44 : 48, text.implicitWidth + (key.isIOS ? 20 : 24))
    implicitHeight: key.isIOS ? 32 : 34
    borderRadius: 8
    semanticLabel: label
    selected: latched
    pressedScale: 1
    pointerExitCancelsPress: true
    onTap: onPressed

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: key.isIOS ? (key.latched ? MobileTheme.ios.systemBlue : MobileTheme.ios.tertiarySystemFill)
                         : (key.latched ? MobileTheme.material.scheme.secondaryContainer : "transparent")
        border.width: key.isIOS || key.latched ? 0 : 1
        border.color: key.latch ? MobileTheme.material.scheme.outlineVariant : MobileTheme.material.scheme.outline
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: key.isIOS ? "black" : MobileTheme.material.scheme.onSurface
            opacity: key.pressed ? 0.1 : 0
        }
    }
    Text {
        id: text
        anchors.centerIn: parent
        text: key.label
        font.pixelSize: key.isIOS ? 13 : 14
        font.weight: Font.Medium
        color: key.isIOS ? (key.latched ? "white" : MobileTheme.ios.label)
                         : (key.latched ? MobileTheme.material.scheme.onSecondaryContainer
                                        : (key.latch ? MobileTheme.material.scheme.onSurfaceVariant
                                                     : MobileTheme.material.scheme.primary))
    }
}
