import QtQuick
import OrvexDeck

// The device workspace's agent section ("OrvexCode AI") over the device's chat session:
// the header, the notices, the to-do strip, the timeline or the history, the approval
// and question cards and the composer. The session belongs to the workspace: the
// section only listens to it and calls it, and keeps nothing of its own once it leaves.
Item {
    id: panel

    property bool isIOS: false
    // The device workspace (MobileDeviceWorkspace) that owns the session.
    property QtObject workspace: null
    // The device's AgentChatSession (or a stand-in with the same reading).
    property QtObject session: workspace ? workspace.agent : null
    // Where links open; none: the system browser.
    property AccountSession appState: null
    readonly property alias controller: controller

    // The section's colours in either look.
    readonly property QtObject colors: QtObject {
        readonly property bool dark: MobileTheme.dark
        readonly property color accent: panel.isIOS ? (dark ? "#0A84FF" : "#007AFF") : MobileTheme.material.scheme.primary
        readonly property color label: panel.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
        readonly property color secondary: panel.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.navigationLabel
        readonly property color lowContainer: panel.isIOS ? MobileTheme.ios.secondarySystemBackground
                                                          : MobileTheme.material.cardColor
        readonly property color separator: panel.isIOS ? MobileTheme.ios.separator : MobileTheme.material.inputBorder
        readonly property color error: panel.isIOS ? MobileTheme.ios.systemRed : MobileTheme.material.scheme.error
        readonly property color errorFill: panel.isIOS ? Qt.alpha(MobileTheme.ios.systemRed, 0.10)
                                                       : MobileTheme.material.errorFill
        readonly property color warning: panel.isIOS ? (dark ? "#FF9F0A" : "#FF9500") : (dark ? "#FFD60A" : "#9A6700")
        readonly property color chipFill: panel.isIOS ? MobileTheme.ios.tertiarySystemFill
                                                      : MobileTheme.material.containerHighest
        readonly property color background: panel.isIOS ? MobileTheme.ios.systemBackground : MobileTheme.material.scheme.surface
    }

    objectName: "mobile-agent-panel"

    MobileAgentPanelController {
        id: controller
        session: panel.session
        isIOS: panel.isIOS
        view: panel
        accountSession: panel.appState
        choiceSheet: choiceSheetView
        settingsSheet: settingsSheetView
    }

    Component {
        id: choiceSheetView
        MobileAgentChoiceSheet {}
    }
    Component {
        id: settingsSheetView
        MobileAgentSettingsSheet {}
    }

    Column {
        id: top
        width: parent.width
        spacing: 0

        MobileAgentHeader {
            width: parent.width
            isIOS: panel.isIOS
            colors: panel.colors
            controller: controller
        }
        MobileAgentNotice {
            objectName: "mobile-agent-workspace-notice"
            width: parent.width - 24
            x: 12
            visible: !controller.showHistory && controller.workspaceNotice !== ""
            isIOS: panel.isIOS
            colors: panel.colors
            text: controller.workspaceNotice
            actionLabel: "重试连接"
            onAction: () => controller.retryConnection()
        }
        MobileAgentNotice {
            objectName: "mobile-agent-settings-notice"
            width: parent.width - 24
            x: 12
            visible: !controller.showHistory && controller.settingsNotice !== ""
            isIOS: panel.isIOS
            colors: panel.colors
            text: controller.settingsNotice
            actionLabel: "打开设置"
            onAction: () => controller.openSettings()
        }
        MobileAgentTodoStrip {
            width: parent.width - 24
            x: 12
            visible: !controller.showHistory && controller.hasTodos
            colors: panel.colors
            countText: controller.todoCount
            currentText: controller.todoCurrent
        }
    }

    Item {
        id: main
        anchors.top: top.bottom
        anchors.bottom: cards.top
        width: parent.width

        MobileAgentHistory {
            anchors.fill: parent
            visible: controller.showHistory
            isIOS: panel.isIOS
            colors: panel.colors
            controller: controller
        }
        MobileAgentMessages {
            anchors.fill: parent
            visible: !controller.showHistory
            isIOS: panel.isIOS
            colors: panel.colors
            controller: controller
        }
    }

    Column {
        id: cards
        anchors.bottom: parent.bottom
        x: 12
        width: parent.width - 24
        spacing: 0

        MobileAgentApprovalCard {
            width: parent.width
            visible: !controller.showHistory && controller.approvalPending
            isIOS: panel.isIOS
            colors: panel.colors
            controller: controller
        }
        MobileAgentQuestionCard {
            width: parent.width
            visible: !controller.showHistory && controller.questionCard.pending
            isIOS: panel.isIOS
            colors: panel.colors
            controller: controller
        }
        MobileAgentComposer {
            width: parent.width
            visible: !controller.showHistory
            isIOS: panel.isIOS
            colors: panel.colors
            controller: controller
        }
        Item { width: 1; height: 8 }
    }
}
