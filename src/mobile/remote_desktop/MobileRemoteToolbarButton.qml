import QtQuick
import OrvexDeck

// A button of the remote desktop's toolbar: its icon and label. Highlighted, the iOS
// look draws it in the system blue and the Android look as a selected icon button.
OrvexTapTarget {
    id: button

    property bool isIOS: false
    property int icon: 0
    property string label
    property bool highlighted: false
    property var onPressed: null

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 40
    borderRadius: 20
    semanticLabel: label
    selected: highlighted
    pointerExitCancelsPress: true
    onTap: onPressed

    readonly property color foreground: button.isIOS
        ? (button.highlighted ? MobileTheme.ios.systemBlue : MobileTheme.ios.label)
        : (button.highlighted ? MobileTheme.material.scheme.onSecondaryContainer : MobileTheme.material.scheme.onSurfaceVariant)

    Rectangle {
        anchors.fill: parent
        radius: button.borderRadius
        visible: !button.isIOS
        color: button.highlighted ? MobileTheme.material.scheme.secondaryContainer : "transparent"
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        opacity: button.pressed ? 0.6 : 1
        Text {
            anchors.verticalCenter: parent.verticalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 20
            text: OrvexIcons.glyph(button.icon)
            color: button.foreground
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            font.pixelSize: 14
            font.weight: Font.Medium
            color: button.foreground
        }
    }
}
