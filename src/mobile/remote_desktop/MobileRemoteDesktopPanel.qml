import QtQuick
import OrvexDeck

// The workspace's remote desktop section over the workspace's session: the
// preparation's status, its failure with a retry, and once the session has its client
// the desktop with, while switched on, the keyboard row under it. The session starts
// when the panel is first shown; the workspace owns and disposes it.
Item {
    id: panel

    property bool isIOS: false
    // The device's workspace (MobileDeviceWorkspace), whose remote desktop this shows.
    property QtObject workspace: null
    property RemoteDesktopSession session: panel.workspace ? panel.workspace.remoteDesktop : null
    property bool keyboardVisible: false

    readonly property int sessionState: panel.session ? panel.session.state : RemoteDesktopSessionState.Preparing
    readonly property bool hasClient: panel.session !== null && panel.session.client !== null

    function startWhenShown() {
        if (panel.session && panel.visible)
            panel.session.start()
    }
    onVisibleChanged: startWhenShown()
    onSessionChanged: startWhenShown()
    Component.onCompleted: startWhenShown()

    OrvexFadePageSwitcher {
        objectName: "mobile-remote-desktop-content"
        anchors.fill: parent
        pageKey: panel.sessionState + ":" + panel.hasClient
        page: panel.sessionState === RemoteDesktopSessionState.Failed ? failedPage
              : panel.sessionState === RemoteDesktopSessionState.Ready && panel.hasClient ? desktopPage : preparingPage
    }

    Component {
        id: preparingPage
        MobileRemoteDesktopStatus {
            isIOS: panel.isIOS
            busy: true
            message: panel.session && panel.session.message.length > 0 ? panel.session.message : "正在准备远程桌面…"
        }
    }

    Component {
        id: failedPage
        MobileRemoteDesktopStatus {
            isIOS: panel.isIOS
            message: panel.session && panel.session.message.length > 0 ? panel.session.message : "远程桌面准备失败。"
            onRetry: () => panel.session.retry()
        }
    }

    Component {
        id: desktopPage
        Item {
            objectName: "mobile-remote-desktop"
            MobileRfbViewport {
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: keyboardLoader.top
                isIOS: panel.isIOS
                client: panel.session ? panel.session.client : null
                onRetry: () => panel.session.retry()
                onToggleKeyboard: () => panel.keyboardVisible = !panel.keyboardVisible
                keyboardVisible: panel.keyboardVisible
            }
            Loader {
                id: keyboardLoader
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: active && item ? item.implicitHeight : 0
                active: panel.keyboardVisible
                sourceComponent: MobileRemoteKeyboard {
                    objectName: "mobile-remote-keyboard"
                    isIOS: panel.isIOS
                    client: panel.session ? panel.session.client : null
                    onClose: () => panel.keyboardVisible = false
                }
            }
        }
    }
}
