import QtQuick
import OrvexDeck

// A borderless icon button of the agent section: the iOS look's plain button (tinted
// with the accent when selected) or the Android look's compact icon button with the
// label as its tooltip. `onPressed` null disables it; `busy` shows a spinner instead.
OrvexTapTarget {
    id: button

    property bool isIOS: false
    property QtObject colors: null
    property int icon: 0
    property string label
    property var onPressed: null
    property bool compact: false
    property bool busy: false

    readonly property real iconSize: compact ? (isIOS ? 13 : 14) : (isIOS ? 19 : 20)
    readonly property real padding: compact ? (isIOS ? 5 : 3) : 8

    implicitWidth: iconSize + 2 * padding
    implicitHeight: iconSize + 2 * padding
    semanticLabel: label
    borderRadius: height / 2
    pointerExitCancelsPress: true
    onTap: onPressed

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        visible: !button.isIOS && button.selected
        color: Qt.alpha(button.colors ? button.colors.accent : "gray", 0.14)
    }
    Text {
        anchors.centerIn: parent
        visible: !button.busy
        font.family: OrvexIcons.family
        font.pixelSize: button.iconSize
        text: OrvexIcons.glyph(button.icon)
        color: !button.colors ? "gray" : button.selected ? button.colors.accent
             : button.isIOS ? button.colors.accent : button.colors.secondary
        opacity: button.enabled ? (button.pressed ? 0.6 : 1) : 0.35
    }
    MobileActivityIndicator {
        anchors.centerIn: parent
        visible: button.busy
        isIOS: button.isIOS
        implicitWidth: 16
        strokeWidth: 2
    }
    OrvexToolTip {
        shown: !button.isIOS && button.hovered && button.label !== ""
        text: button.label
    }
}
