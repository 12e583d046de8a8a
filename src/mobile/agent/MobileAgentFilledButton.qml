import QtQuick
import OrvexDeck

// The cards' compact filled button: white text on the accent colour. `onPressed` null
// disables it, drawn faded.
OrvexTapTarget {
    id: button

    property QtObject colors: null
    property string label
    property var onPressed: null
    property real horizontalPadding: 13

    implicitWidth: text.implicitWidth + 2 * horizontalPadding
    implicitHeight: text.implicitHeight + 10
    semanticLabel: label
    borderRadius: height / 2
    pointerExitCancelsPress: true
    onTap: onPressed

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: button.colors ? button.colors.accent : "gray"
        opacity: button.enabled ? (button.pressed ? 0.8 : 1) : 0.4
    }
    Text {
        id: text
        anchors.centerIn: parent
        text: button.label
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: "white"
    }
}
