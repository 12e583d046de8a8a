import QtQuick
import OrvexDeck

// The way out of the account page: "退出登录" signed in, "返回登录" offline. iOS: a filled
// button; Android: a tonal filled button with a leading icon.
OrvexTapTarget {
    id: button

    property bool isIOS: false
    property string label
    property var onPressed: null

    objectName: "mobile-account-leave"
    implicitHeight: 52
    borderRadius: isIOS ? 12 : 14
    semanticLabel: label
    pointerExitCancelsPress: true
    onTap: onPressed

    Rectangle {
        anchors.fill: parent
        radius: button.borderRadius
        color: button.isIOS ? MobileTheme.ios.systemRed : MobileTheme.material.scheme.errorContainer
        opacity: button.pressed ? 0.85 : 1
    }
    Row {
        anchors.centerIn: parent
        spacing: 8
        Text {
            visible: !button.isIOS
            anchors.verticalCenter: parent.verticalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 18
            text: OrvexIcons.glyph(0xE10E) // log-out
            color: MobileTheme.material.scheme.onErrorContainer
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: button.isIOS ? "white" : MobileTheme.material.scheme.onErrorContainer
        }
    }
}
