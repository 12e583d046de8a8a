import QtQuick
import OrvexDeck

// The home phase until the phone home lands: who is signed in (or that the app runs
// offline) and the way back to the sign-in screen, which signs out a signed-in user.
Rectangle {
    id: home

    property bool isIOS: false
    // The root state (signedIn, username, signOut(), backToLogin()).
    property QtObject appState: null

    objectName: "mobile-home"
    color: isIOS ? MobileTheme.ios.systemBackground : MobileTheme.material.pageBackground

    Column {
        anchors.centerIn: parent
        width: Math.min(home.width - 48, 360)
        spacing: 16

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "OrvexDeck 移动版"
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: home.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
        }
        Text {
            objectName: "mobile-home-account"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: home.appState && home.appState.signedIn ? home.appState.username : "离线使用中"
            font.pixelSize: 14
            color: home.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
        }
        MobileTextButton {
            objectName: "mobile-home-sign-out"
            anchors.horizontalCenter: parent.horizontalCenter
            isIOS: home.isIOS
            label: home.appState && home.appState.signedIn ? "退出登录" : "返回登录"
            onPressed: () => {
                if (home.appState.signedIn)
                    home.appState.signOut()
                else
                    home.appState.backToLogin()
            }
        }
    }
}
