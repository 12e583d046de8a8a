import QtQuick
import OrvexDeck

// The remote desktop of one RFB client: connecting and failed faces, and once
// connected the canvas with the toolbar under it. The canvas is the desktop's
// framebuffer item filling the area: the picture fitted whole and centred, every touch
// on it (the bands beside the picture too) sent as RFB pointer events.
Item {
    id: viewport

    property bool isIOS: false
    property RfbClient client: null
    property var onRetry: null
    property var onToggleKeyboard: null
    property bool keyboardVisible: false

    readonly property int clientState: viewport.client ? viewport.client.state : RfbConnectionState.Connecting

    OrvexFadePageSwitcher {
        objectName: "mobile-remote-viewport-content"
        anchors.fill: parent
        pageKey: viewport.clientState
        page: viewport.clientState === RfbConnectionState.Connected ? desktopPage
              : viewport.clientState === RfbConnectionState.Failed ? failedPage : connectingPage
    }

    Component {
        id: connectingPage
        MobileRemoteDesktopStatus {
            isIOS: viewport.isIOS
            busy: true
            message: "正在连接远程桌面…"
        }
    }

    Component {
        id: failedPage
        MobileRemoteDesktopStatus {
            isIOS: viewport.isIOS
            message: viewport.client && viewport.client.errorMessage.length > 0 ? viewport.client.errorMessage
                                                                                 : "远程桌面连接失败。"
            onRetry: viewport.onRetry
        }
    }

    Component {
        id: desktopPage
        Item {
            Rectangle {
                id: canvas
                objectName: "mobile-remote-canvas"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: toolbar.top
                radius: 12
                color: MobileTheme.dark ? "#08090B" : "#1B1D20"

                VncFramebufferItem {
                    id: framebuffer
                    objectName: "mobile-remote-framebuffer"
                    anchors.fill: parent
                    client: viewport.client
                }
                MobileActivityIndicator {
                    objectName: "mobile-remote-frame-spinner"
                    anchors.centerIn: parent
                    visible: !(viewport.client && viewport.client.hasFrame)
                    isIOS: viewport.isIOS
                    color: "white"
                    width: viewport.isIOS ? 20 : 24
                    height: width
                    strokeWidth: 2.2
                }
            }
            MobileRemoteToolbar {
                id: toolbar
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                isIOS: viewport.isIOS
                keyboardVisible: viewport.keyboardVisible
                onRightClick: () => framebuffer.rightClick()
                onToggleKeyboard: viewport.onToggleKeyboard
            }
        }
    }
}
