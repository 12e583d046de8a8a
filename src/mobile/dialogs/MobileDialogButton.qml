import QtQuick
import OrvexDeck

// One button of the in-app iOS sheets and alerts: the label centred in the tint, red
// when destructive, semi-bold when it is the default; the row darkens while pressed.
OrvexTapTarget {
    id: button

    property string label
    property bool destructive: false
    property bool isDefault: false
    property real fontSize: 17
    property var onPressed: null

    implicitHeight: 50
    semanticLabel: label
    pointerExitCancelsPress: true
    onTap: onPressed

    Rectangle {
        anchors.fill: parent
        color: button.pressed ? MobileTheme.ios.systemFill : "transparent"
    }
    Text {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: button.label
        font.pixelSize: button.fontSize
        font.weight: button.isDefault ? Font.DemiBold : Font.Normal
        color: button.destructive ? MobileTheme.ios.systemRed : MobileTheme.ios.tint
    }
}
