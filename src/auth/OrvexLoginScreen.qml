import QtQuick
import OrvexDeck

// Stand-in for the sign-in screen until the account screens land: names the screen
// and offers the offline entry the root needs.
Rectangle {
    id: screen

    property var prefill: ({})
    signal offlineRequested()

    objectName: "login-screen"
    color: OrvexTheme.colors.windowBackground

    Column {
        anchors.centerIn: parent
        spacing: 16

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "登录 OrvexDeck"
            color: OrvexTheme.colors.textPrimary
            font.pixelSize: 24
            font.weight: Font.DemiBold
        }
        OrvexActionButton {
            objectName: "offlineButton"
            anchors.horizontalCenter: parent.horizontalCenter
            label: "在离线状态下使用"
            role: OrvexActionRole.Secondary
            appearance: OrvexActionAppearance.Outlined
            onPressed: function() { screen.offlineRequested() }
        }
    }
}
