import QtQuick
import OrvexDeck

// The button beside a field: the Android look's tonal filled button (at least 82 by 52,
// the secondary container) or the iOS look's button on the tertiary system fill.
OrvexTapTarget {
    id: button

    property bool isIOS: false
    property string label
    property var onPressed: null

    implicitWidth: Math.max(82, text.implicitWidth + 32)
    implicitHeight: 52
    borderRadius: isIOS ? 12 : 14
    semanticLabel: label
    pointerExitCancelsPress: true
    onTap: onPressed

    Rectangle {
        width: button.width
        height: button.height
        radius: button.borderRadius
        color: button.isIOS ? MobileTheme.ios.tertiarySystemFill : MobileTheme.material.scheme.secondaryContainer
        opacity: button.enabled ? 1 : 0.5

        Text {
            id: text
            anchors.centerIn: parent
            text: button.label
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: button.isIOS ? MobileTheme.ios.tint : MobileTheme.material.scheme.onSecondaryContainer
        }
    }
}
