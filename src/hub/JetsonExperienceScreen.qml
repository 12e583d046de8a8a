import QtQuick
import OrvexDeck

// Stand-in for the device hub until it lands: names the screen and shows the account
// footer with its sign-in or sign-out action.
Rectangle {
    id: screen

    property var appState: null
    property bool signedIn: false
    property string username: ""
    property string email: ""
    signal backToLoginRequested()
    signal signOutRequested()

    objectName: "orvexdeck-main-screen"
    color: OrvexTheme.colors.background

    Text {
        anchors.centerIn: parent
        text: "我的设备"
        color: OrvexTheme.colors.textPrimary
        font.pixelSize: 24
        font.weight: Font.DemiBold
    }

    Row {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 24
        spacing: 12

        AccountChip {
            visible: screen.signedIn
            width: 220
            authApi: screen.appState
            authToken: screen.appState ? screen.appState.token : null
            displayName: screen.username
            email: screen.email
            onSignOut: () => screen.signOutRequested()
        }
        Column {
            visible: !screen.signedIn
            Text {
                text: screen.signedIn ? screen.username : "离线模式"
                color: OrvexTheme.colors.textPrimary
                font.pixelSize: 13
            }
            Text {
                text: screen.signedIn ? screen.email : "未登录"
                color: OrvexTheme.colors.textTertiary
                font.pixelSize: 12
            }
        }
        OrvexActionButton {
            objectName: "accountActionButton"
            visible: !screen.signedIn
            label: "登录"
            role: OrvexActionRole.Secondary
            appearance: OrvexActionAppearance.Outlined
            onPressed: function() { screen.backToLoginRequested() }
        }
    }
}
