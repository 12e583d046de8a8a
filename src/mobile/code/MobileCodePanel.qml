import QtQuick
import OrvexDeck

// The Code section of a device's workspace: a face per stage of the device's code
// workspace (connecting, failed with "重新连接", ready), and when ready the toolbar,
// the status line, the completion bar and either the document or the explorer.
// `onOpenAgent` is the workspace's action that hands the project root to the agent.
Item {
    id: panel

    property bool isIOS: false
    property QtObject session: null
    property QtObject completionProvider: null
    property var onOpenAgent: null

    readonly property MobileCodePanelController controller: panelController
    readonly property MobileCodeColors colors: MobileCodeColors { isIOS: panel.isIOS }

    MobileCodePanelController {
        id: panelController
        isIOS: panel.isIOS
        view: panel
        session: panel.session
        completionProvider: panel.completionProvider
    }

    readonly property string face: panelController.stage === "ready" ? "ready"
                                                                : panelController.stage === "failed" ? "failed" : "connecting"

    OrvexFadePageSwitcher {
        anchors.fill: parent
        pageKey: panel.face
        page: panel.face === "ready" ? readyFace : panel.face === "failed" ? failedFace : connectingFace
        duration: OrvexPageMotion.animationsDisabled ? 0 : 250
    }

    Component {
        id: connectingFace
        MobileCodeMessage {
            objectName: "mobile-code-connecting"
            isIOS: panel.isIOS
            glyph: 0xE145 // refresh-cw
            title: "正在连接 Code 工作区"
            text: "正在复用设备 SSH 连接并读取远端目录。"
        }
    }
    Component {
        id: failedFace
        MobileCodeMessage {
            objectName: "mobile-code-failed"
            isIOS: panel.isIOS
            glyph: 0xE193 // alert-triangle
            title: "Code 工作区暂不可用"
            text: panelController.failureText
            buttonLabel: "重新连接"
            onPressed: () => panelController.retry()
        }
    }
    Component {
        id: readyFace
        Item {
            objectName: "mobile-code-panel"

            // Anchored rather than in a column: a column places its rows only at the next
            // frame, and the bar appears and goes with the completion's state.
            MobileCodeToolbar {
                id: toolbar
                width: parent.width
                isIOS: panel.isIOS
                controller: panel.controller
                onOpenAgent: typeof panel.onOpenAgent === "function" ? () => panel.onOpenAgent() : null
            }
            MobileCodeStatus {
                id: status
                anchors.top: toolbar.bottom
                width: parent.width
                visible: panelController.statusVisible
                height: visible ? implicitHeight : 0
                isIOS: panel.isIOS
                controller: panel.controller
            }
            MobileCodeCompletionBar {
                id: bar
                anchors.top: status.bottom
                anchors.topMargin: 10
                width: parent.width
                visible: panelController.hasDocument && shown
                height: visible ? implicitHeight : 0
                isIOS: panel.isIOS
                controller: panel.controller
            }
            Loader {
                anchors.top: bar.bottom
                anchors.topMargin: bar.visible ? 8 : 0
                anchors.bottom: parent.bottom
                width: parent.width
                sourceComponent: panelController.editing ? documentView : explorer
            }
        }
    }
    Component {
        id: documentView
        MobileCodeDocumentView {
            isIOS: panel.isIOS
            controller: panel.controller
        }
    }
    Component {
        id: explorer
        MobileCodeExplorer {
            isIOS: panel.isIOS
            controller: panel.controller
        }
    }
}
