import QtQuick
import OrvexDeck

// The remote desktop of one device: the preparation's status, its failure with a
// retry, and once the tunnel is open the desktop view. The session starts when the
// body is first shown.
Item {
    id: body

    property RemoteDesktopSession session: null

    readonly property int sessionState: body.session ? body.session.state : RemoteDesktopSessionState.Preparing
    readonly property bool hasClient: body.session !== null && body.session.client !== null

    function startWhenShown() {
        if (body.session && body.visible)
            body.session.start()
    }
    onVisibleChanged: startWhenShown()
    onSessionChanged: startWhenShown()
    Component.onCompleted: startWhenShown()

    OrvexFadePageSwitcher {
        objectName: "remote-desktop-content"
        anchors.fill: parent
        pageKey: body.sessionState + ":" + body.hasClient
        page: body.sessionState === RemoteDesktopSessionState.Ready && body.hasClient ? desktopPage
              : body.sessionState === RemoteDesktopSessionState.Failed ? failedPage : preparingPage
    }

    Component {
        id: preparingPage
        VncStatusBlock {
            busy: true
            message: body.session && body.session.message.length > 0 ? body.session.message : "正在准备远程桌面…"
        }
    }

    Component {
        id: failedPage
        VncStatusBlock {
            message: body.session && body.session.message.length > 0 ? body.session.message : "远程桌面准备失败。"
            onRetry: function() { body.session.retry() }
        }
    }

    Component {
        id: desktopPage
        VncView {
            client: body.session ? body.session.client : null
            address: body.session ? body.session.address : ""
            onRetry: function() { body.session.retry() }
        }
    }
}
