import QtQuick
import OrvexDeck

// One terminal session: a status while it connects or after it failed, the terminal
// while connected. The view starts its session when it is made and again when it is
// given another session; it never stops or disposes one.
Item {
    id: view

    property SshTerminalSession session: null

    readonly property int stage: session ? session.stage : SshTerminalStage.Connecting
    property SshTerminalSession _started: null

    objectName: "ssh-terminal-view"

    function _startSession() {
        if (session && session !== _started) {
            _started = session
            session.startConnect()
        }
    }

    onSessionChanged: _startSession()
    Component.onCompleted: _startSession()

    OrvexFadePageSwitcher {
        id: switcher
        objectName: "ssh-terminal-stage-switcher"
        anchors.fill: parent
        duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(250)
        maintainState: false
        pageKey: view.stage
        page: view.stage === SshTerminalStage.Connected ? terminalPage : statusPage
    }

    Component {
        id: statusPage
        StatusView {
            busy: view.stage === SshTerminalStage.Connecting
            message: {
                if (!view.session)
                    return ""
                if (view.stage === SshTerminalStage.Connecting)
                    return "正在连接 " + view.session.username + "@" + view.session.host + "…"
                return view.session.errorMessage.length > 0 ? view.session.errorMessage : "连接失败。"
            }
            onRetry: view.stage === SshTerminalStage.Failed && view.session ? () => view.session.retry() : null
        }
    }

    Component {
        id: terminalPage
        Rectangle {
            objectName: "ssh-terminal-box"
            color: "#1E1E1E"
            radius: 12

            TerminalView {
                id: terminalView
                objectName: "ssh-terminal-emulator-view"
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                anchors.topMargin: 12
                anchors.bottomMargin: 12
                terminal: view.session ? view.session.terminal : null
                controller: view.session ? view.session.terminalController : null
                Component.onCompleted: forceActiveFocus()
            }
        }
    }

    // The status of a session that is not connected: a spinner or an icon, the
    // message, and a retry button when a retry callback is given.
    component StatusView: Item {
        id: status

        property bool busy: false
        property string message
        property var onRetry: null

        objectName: "ssh-terminal-status"

        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 420)
            spacing: 0

            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 26
                height: 26
                OrvexSpinner {
                    anchors.centerIn: parent
                    visible: status.busy
                    size: 22
                    strokeWidth: 2.2
                    color: OrvexTheme.palette.accent
                }
                Text {
                    anchors.centerIn: parent
                    visible: !status.busy
                    font.family: OrvexIcons.family
                    font.pixelSize: 26
                    text: OrvexIcons.glyph(0xE20A)
                    color: OrvexTheme.palette.textTertiary
                }
            }
            Item { width: 1; height: 16 }
            Text {
                objectName: "ssh-terminal-status-message"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: status.message
                font.pixelSize: 14
                lineHeightMode: Text.FixedHeight
                lineHeight: 14 * 1.45
                color: OrvexTheme.palette.textSecondary
            }
            Item { visible: typeof status.onRetry === "function"; width: 1; height: 16 }
            OrvexRetryButton {
                objectName: "ssh-terminal-retry"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: typeof status.onRetry === "function"
                onPressed: status.onRetry
            }
        }
    }
}
