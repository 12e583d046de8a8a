import QtQuick
import OrvexDeck

// The workbench's "OrvexCode AI" section: a notice (no source package, the package of
// another target, a failure), the session picker, the cloud preparation's progress, or
// the board agent over the prepared session.
Item {
    id: panelView

    // EmbeddedWorkbenchSession: the product, the selected flash target, the flash hooks.
    property var session: null
    property var authToken: null

    readonly property alias controller: controller

    objectName: "embedded-agent-panel"

    EmbeddedAgentPanelController {
        id: controller
        workbench: panelView.session
        token: panelView.authToken ? panelView.authToken : ""
        buildServerUrl: panelView.session ? panelView.session.buildServerUrl : ""
    }

    OrvexFadePageSwitcher {
        anchors.fill: parent
        pageKey: {
            switch (controller.view) {
            case EmbeddedAgentPanelController.ChoosingSessionView: return "picker"
            case EmbeddedAgentPanelController.PreparingView: return "preparing"
            case EmbeddedAgentPanelController.ReadyView: return "ready-" + controller.workspaceRoot + "|" + controller.conversationKey
            default: return "notice-" + controller.view
            }
        }
        page: {
            switch (controller.view) {
            case EmbeddedAgentPanelController.ChoosingSessionView: return pickerPage
            case EmbeddedAgentPanelController.PreparingView: return progressPage
            case EmbeddedAgentPanelController.ReadyView: return readyPage
            default: return noticePage
            }
        }
    }

    Component {
        id: noticePage
        EmbeddedAgentNotice {
            objectName: "embedded-agent-notice"
            icon: controller.view === EmbeddedAgentPanelController.FailedView ? 0xE077 : 0xE412 // circle-alert, sparkles
            failure: controller.view === EmbeddedAgentPanelController.FailedView
            title: controller.noticeTitle
            message: controller.noticeMessage
            actionLabel: controller.noticeAction
            onAction: () => controller.runNoticeAction()
        }
    }

    Component {
        id: pickerPage
        EmbeddedAgentSessionPicker {
            sessions: controller.sessions
            exportingSessionId: controller.exportingSessionId
            onOpen: id => controller.openSessionById(id)
            onNew: () => controller.newSession()
            onDelete: id => controller.deleteSessionById(id)
            onExport: id => controller.exportSessionById(id)
        }
    }

    Component {
        id: progressPage
        Item {
            objectName: "embedded-agent-preparing"
            Column {
                anchors.centerIn: parent
                width: Math.min(parent.width - 64, 320)
                spacing: 14
                OrvexProgressBar {
                    width: parent.width
                    height: 4
                    semanticLabel: "进度"
                }
                Text {
                    objectName: "embedded-agent-preparing-message"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    text: controller.message
                    color: OrvexTheme.palette.textSecondary
                }
            }
        }
    }

    Component {
        id: readyPage
        AgentEmbeddedSurfaceView {
            surface: controller.surfaceHolder.surface
            flashScope: controller.flashScope
        }
    }
}
