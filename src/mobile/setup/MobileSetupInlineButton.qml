import QtQuick
import OrvexDeck

// The onboarding's compact button: the iOS look a plain button (icon and label in the
// accent); the Android look a text button (secondary) or a filled one. While busy it is
// disabled and a spinner takes the icon's place.
OrvexTapTarget {
    id: button

    property bool isIOS: false
    property string label
    property var onPressed: null
    property int icon: 0
    property bool busy: false
    property bool secondary: false

    readonly property bool filled: !isIOS && !secondary
    readonly property int shownIcon: icon !== 0 ? icon : (isIOS ? 0 : (secondary ? 0xE145 : 0xE1B4)) // refresh : zap
    readonly property color foreground: filled ? "white" : "#F89232"

    implicitWidth: row.implicitWidth + 32
    implicitHeight: 40
    borderRadius: 20
    semanticLabel: label
    enabled: !busy
    pointerExitCancelsPress: true
    onTap: busy ? null : onPressed

    Rectangle {
        anchors.fill: parent
        radius: button.borderRadius
        visible: button.filled
        color: MobileTheme.material.buttonColor
        opacity: button.enabled ? (button.pressed ? 0.85 : 1) : 0.5
    }
    MobileInkRipple {
        anchors.fill: parent
        radius: button.borderRadius
        pressed: !button.isIOS && button.pressed
        origin: button.pressPoint
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        opacity: button.isIOS && button.pressed ? 0.5 : 1
        Item {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.busy || button.shownIcon !== 0
            width: 18
            height: 18
            MobileActivityIndicator {
                anchors.fill: parent
                visible: button.busy
                isIOS: button.isIOS
                color: button.foreground
                strokeWidth: 2
            }
            Text {
                anchors.centerIn: parent
                visible: !button.busy
                font.family: OrvexIcons.family
                font.pixelSize: 16
                text: button.shownIcon !== 0 ? OrvexIcons.glyph(button.shownIcon) : ""
                color: button.foreground
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: button.foreground
        }
    }
}
