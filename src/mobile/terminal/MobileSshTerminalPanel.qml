import QtQuick
import OrvexDeck

// The terminal section: a toolbar (status dot, stage, interrupt, clear, restart) and
// under it the device's shell, or its status while it starts or after it ended. The
// panel starts the workspace's terminal session when it is shown (a running one or one
// starting is left as it is), so coming back after an ended shell starts a new one.
Item {
    id: panel

    property bool isIOS: false
    property MobileDeviceWorkspace workspace: null

    readonly property SshTerminalSession session: workspace ? workspace.terminal : null
    readonly property int stage: session ? session.stage : SshTerminalStage.Connecting
    readonly property bool connected: stage === SshTerminalStage.Connected
    readonly property color secondaryText: isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
    readonly property color labelColor: isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
    readonly property string stageLabel: {
        switch (stage) {
        case SshTerminalStage.Connected: return "终端已连接"
        case SshTerminalStage.Failed: return "连接失败"
        case SshTerminalStage.Disconnected: return "终端已断开"
        default: return "正在连接"
        }
    }
    property SshTerminalSession _started: null

    objectName: "mobile-ssh-terminal"

    function _start() {
        if (session && session !== _started) {
            _started = session
            session.startConnect()
        }
    }
    onSessionChanged: _start()
    Component.onCompleted: _start()

    Rectangle {
        id: toolbar
        objectName: "mobile-ssh-terminal-toolbar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 44
        radius: 12
        color: panel.isIOS ? MobileTheme.ios.secondarySystemBackground : MobileTheme.material.scheme.surfaceContainerLow
        border.width: 1
        border.color: panel.isIOS ? MobileTheme.ios.separator : MobileTheme.material.scheme.outlineVariant

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Rectangle {
                objectName: "mobile-ssh-terminal-dot"
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: panel.connected ? (panel.isIOS ? MobileTheme.ios.systemGreen : "#248A3D") : panel.secondaryText
            }
            Text {
                objectName: "mobile-ssh-terminal-stage"
                anchors.verticalCenter: parent.verticalCenter
                text: panel.stageLabel
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: panel.labelColor
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            ToolButton {
                objectName: "mobile-terminal-interrupt"
                label: "中断当前任务"
                icon: 0xE128 // octagon-x
                onPressed: panel.connected ? () => panel.session.interrupt() : null
            }
            ToolButton {
                objectName: "mobile-terminal-clear"
                label: "清空终端"
                icon: 0xE28F // eraser
                onPressed: panel.session ? () => panel.session.clear() : null
            }
            ToolButton {
                objectName: "mobile-terminal-restart"
                label: "重新连接终端"
                icon: 0xE145 // refresh-cw
                onPressed: panel.session && panel.stage !== SshTerminalStage.Connecting ? () => panel.session.restart() : null
            }
        }
    }

    OrvexFadePageSwitcher {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: toolbar.bottom
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        duration: OrvexPageMotion.animationsDisabled ? 0 : 250
        maintainState: false
        pageKey: panel.stage
        page: panel.connected ? terminalPage : statusPage
    }

    Component {
        id: statusPage
        MobileWorkspaceStatus {
            objectName: "mobile-ssh-terminal-status"
            isIOS: panel.isIOS
            busy: panel.stage === SshTerminalStage.Connecting
            text: {
                if (busy || !panel.session)
                    return "正在打开设备终端…"
                if (panel.session.errorMessage.length > 0)
                    return panel.session.errorMessage
                return panel.stage === SshTerminalStage.Failed ? "设备终端连接失败。" : "终端会话已断开。"
            }
            retryLabel: "重新连接"
            onRetry: busy || !panel.session ? null : () => panel.session.restart()
        }
    }

    Component {
        id: terminalPage
        Rectangle {
            objectName: "mobile-ssh-terminal-box"
            color: "#151619"
            radius: 12
            TerminalView {
                objectName: "mobile-ssh-terminal-view"
                anchors.fill: parent
                anchors.margins: 10
                terminal: panel.session ? panel.session.terminal : null
                controller: panel.session ? panel.session.terminalController : null
                fontPixelSize: 12.5
                fontFamilies: ["Menlo", "Monaco", "Consolas", "Liberation Mono", "Courier New",
                               "Noto Sans Mono CJK SC", "Noto Sans Mono CJK TC", "Noto Sans Mono CJK KR",
                               "Noto Sans Mono CJK JP", "Noto Sans Mono CJK HK", "Noto Color Emoji",
                               "Noto Sans Symbols", "monospace", "sans-serif"]
                Component.onCompleted: forceActiveFocus()
            }
        }
    }

    // A 36 by 36 tool of the toolbar; without `onPressed` it is faint and disabled.
    component ToolButton: OrvexTapTarget {
        id: tool
        property string label
        property int icon
        property var onPressed: null
        width: 36
        height: 36
        borderRadius: 10
        semanticLabel: label
        pointerExitCancelsPress: true
        onTap: onPressed
        Text {
            anchors.centerIn: parent
            font.family: OrvexIcons.family
            font.pixelSize: 19
            text: OrvexIcons.glyph(tool.icon)
            color: panel.labelColor
            opacity: tool.enabled ? (tool.pressed ? 0.5 : 1) : 0.3
        }
    }
}
