import QtQuick
import OrvexDeck

// The action at the right of a device card: the iOS look's small filled button, the
// Android look's tonal button at least 36 high, its text green for a connected device.
OrvexTapTarget {
    id: action

    property bool isIOS: false
    property string label
    property bool connectedStyle: false
    property var onPressed: null

    implicitWidth: text.implicitWidth + (isIOS ? 24 : 32)
    implicitHeight: isIOS ? 30 : 36
    borderRadius: isIOS ? 15 : 18
    semanticLabel: label
    pointerExitCancelsPress: true
    onTap: onPressed

    Rectangle {
        anchors.fill: parent
        radius: action.borderRadius
        color: action.isIOS ? (action.connectedStyle ? MobileTheme.ios.systemGreen : MobileTheme.ios.tint)
                            : MobileTheme.material.scheme.secondaryContainer
        opacity: action.pressed ? 0.8 : 1
    }
    Text {
        id: text
        anchors.centerIn: parent
        text: action.label
        font.pixelSize: action.isIOS ? 14 : 14
        font.weight: Font.DemiBold
        color: action.isIOS ? "white"
                            : (action.connectedStyle ? "#248A3D" : MobileTheme.material.scheme.primary)
    }
}
