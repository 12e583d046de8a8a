import QtQuick
import OrvexDeck

// A text button of either look: the label in the brand colour, no box.
OrvexTapTarget {
    id: button

    property bool isIOS: false
    property string label
    property var onPressed: null

    implicitWidth: text.implicitWidth + 24
    implicitHeight: 40
    semanticLabel: label
    pointerExitCancelsPress: true
    onTap: onPressed

    Text {
        id: text
        width: button.width
        height: button.height
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: button.label
        font.pixelSize: 14
        font.weight: Font.Medium
        color: MobileTheme.material.scheme.primary
        opacity: button.enabled ? (button.pressed ? 0.6 : 1) : 0.4
    }
}
