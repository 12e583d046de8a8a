import QtQuick
import OrvexDeck

// The full-width filled button of either look: at least 52 high, the brand colour, white
// 16-point semi-bold text, radius 14 (the iOS look: radius 12). `onPressed` null disables
// it, drawn faded.
OrvexTapTarget {
    id: button

    property bool isIOS: false
    property string label
    property var onPressed: null

    implicitHeight: 52
    borderRadius: isIOS ? 12 : 14
    semanticLabel: label
    pointerExitCancelsPress: true
    onTap: onPressed

    Rectangle {
        width: button.width
        height: button.height
        radius: button.borderRadius
        color: MobileTheme.material.buttonColor
        opacity: button.enabled ? (button.pressed ? 0.85 : 1) : 0.5

        Text {
            anchors.centerIn: parent
            text: button.label
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: MobileTheme.material.buttonText
        }
    }
}
