import QtQuick
import OrvexDeck

// The desktop view of one RFB connection: while the client connects a status naming
// the device, after a failure its message with a retry, and once connected the remote
// screen in a 16:9 area that takes the mouse and the keyboard. It follows the
// client's state and never changes it.
Item {
    id: view

    property RfbClient client: null
    // The device's address, shown while connecting.
    property string address
    // The retry action (the remote desktop session's retry).
    property var onRetry: null

    readonly property int clientState: view.client ? view.client.state : RfbConnectionState.Connecting

    OrvexFadePageSwitcher {
        objectName: "vnc-view-content"
        anchors.fill: parent
        pageKey: view.clientState
        page: view.clientState === RfbConnectionState.Connected ? desktopPage
              : view.clientState === RfbConnectionState.Failed ? failedPage : connectingPage
    }

    Component {
        id: connectingPage
        VncStatusBlock {
            busy: true
            message: "正在连接远程桌面 " + view.address + "…"
        }
    }

    Component {
        id: failedPage
        VncStatusBlock {
            message: view.client && view.client.errorMessage.length > 0 ? view.client.errorMessage : "远程桌面连接失败。"
            onRetry: view.onRetry
        }
    }

    Component {
        id: desktopPage
        Item {
            Rectangle {
                objectName: "vnc-desktop-area"
                // The largest 16:9 area that fits, centred.
                readonly property real fittedWidth: Math.min(parent.width, parent.height * 16 / 9)
                anchors.centerIn: parent
                width: fittedWidth
                height: fittedWidth * 9 / 16
                radius: 12
                color: "#1C1C1E"

                VncFramebufferItem {
                    objectName: "vnc-framebuffer"
                    anchors.fill: parent
                    client: view.client
                }
                OrvexSpinner {
                    objectName: "vnc-frame-spinner"
                    anchors.centerIn: parent
                    visible: !(view.client && view.client.hasFrame)
                    size: 24
                    strokeWidth: 2.4
                }
            }
        }
    }
}
