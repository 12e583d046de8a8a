import QtQuick
import OrvexDeck

// The agent section's small text button (the notices' and the cards' secondary action):
// 12-point text in the accent colour with little padding. `onPressed` null disables it.
OrvexTapTarget {
    id: button

    property bool isIOS: false
    property QtObject colors: null
    property string label
    property var onPressed: null

    implicitWidth: text.implicitWidth + 10
    implicitHeight: text.implicitHeight + (isIOS ? 4 : 12)
    semanticLabel: label
    pointerExitCancelsPress: true
    onTap: onPressed

    Text {
        id: text
        anchors.centerIn: parent
        text: button.label
        font.pixelSize: 12
        font.weight: Font.Medium
        color: button.colors ? button.colors.accent : "gray"
        opacity: button.enabled ? (button.pressed ? 0.6 : 1) : 0.4
    }
}
