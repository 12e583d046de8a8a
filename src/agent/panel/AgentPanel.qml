import QtQuick
import OrvexDeck

// The agent's chat screen over one session: the thread header, the running background
// tasks and the find bar above the conversation, the conversation (a spinner while the
// device connects, the empty state, or the timeline), and, floating above its foot, the
// approval and question cards, the to-do strip and the composer. The controller keeps
// what the screen remembers; handing the panel another session resets the conversation's
// part of it.
Rectangle {
    id: panel

    property QtObject session: null
    readonly property AgentComposerController composerController: panelController.composer
    readonly property bool listening: composerController !== null && composerController.listening
    readonly property real voiceLevel: composerController ? composerController.voiceLevel : 0
    readonly property alias controller: panelController
    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(260)

    objectName: "agent-panel"
    color: OrvexTheme.palette.canvas

    AgentPanelController {
        id: panelController
        session: panel.session
        onSearchFocusRequested: Qt.callLater(() => { if (findLoader.item) findLoader.item.focusQuery() })
        onComposerFocusRequested: composer.focusInput()
    }

    Shortcut {
        // Command+F and Control+F on a Mac ("Ctrl" is Command there), Control+F elsewhere.
        sequences: Qt.platform.os === "osx" ? ["Ctrl+F", "Meta+F"] : ["Ctrl+F"]
        context: Qt.WindowShortcut
        enabled: panel.visible
        onActivated: panelController.openSearch()
    }
    Shortcut {
        sequence: "Escape"
        context: Qt.WindowShortcut
        enabled: panel.visible && panelController.searchOpen
        onActivated: panelController.closeSearchIfOpen()
    }

    // Files dropped anywhere on the panel go to the composer's attachments.
    DropArea {
        anchors.fill: parent
        onEntered: drag => {
            drag.accept(Qt.CopyAction)
            panelController.dragEntered()
        }
        onExited: panelController.dragEnded()
        onDropped: drop => {
            panelController.dragEnded()
            if (panel.composerController && drop.hasUrls && panel.composerController.acceptsDrop())
                panel.composerController.requestDrop(drop.urls)
        }
    }

    AgentThreadHeader {
        id: header
        width: panel.width
        height: 50
        title: panelController.title
        conversationPanelOpen: panelController.conversationPanelOpen
        onToggleConversations: () => panelController.toggleConversationPanel()
    }

    Column {
        id: topBand
        x: 10
        y: header.height
        width: panel.width - 20
        spacing: 10

        // Each loads only while shown, so a strip that comes back starts folded.
        Loader {
            width: parent.width
            active: panelController.runningTasks.length > 0
            visible: active
            sourceComponent: AgentBackgroundTaskStrip { controller: panelController }
        }
        Loader {
            id: findLoader
            width: parent.width
            active: panelController.searchOpen
            visible: active
            sourceComponent: AgentFindBar { controller: panelController }
        }
    }

    Item {
        id: body
        width: panel.width
        y: topBand.y + (topBand.height > 0 ? topBand.height + 10 : 0)
        height: panel.height - y

        Item {
            id: messageArea
            anchors.fill: parent
            anchors.topMargin: 4
            anchors.bottomMargin: 12

            OrvexSpinner {
                objectName: "agent-connecting-spinner"
                anchors.centerIn: parent
                visible: panelController.connectionStage === 1 && !panelController.hasMessages
                size: 22
                strokeWidth: 2
            }
            AgentEmptyState {
                anchors.fill: parent
                controller: panelController
                visible: opacity > 0
                opacity: !panelController.hasMessages && panelController.connectionStage !== 1 ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: panel._fadeMs } }
                listening: panel.listening
                voiceLevel: panel.voiceLevel
            }
            AgentTimeline {
                id: timeline
                anchors.fill: parent
                session: panelController.chatSession
                controller: panelController
                visible: opacity > 0
                opacity: panelController.hasMessages ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: panel._fadeMs } }
                listening: panel.listening
                voiceLevel: panel.voiceLevel
            }
        }

        Column {
            id: floating
            objectName: "agent-floating-column"
            x: 10
            width: parent.width - 20
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            spacing: 12

            Loader {
                width: parent.width
                active: panelController.approvalPending
                visible: active
                sourceComponent: AgentApprovalCard { controller: panelController }
            }
            Loader {
                width: parent.width
                active: panelController.questionCard.pending
                visible: active
                sourceComponent: AgentQuestionCard { controller: panelController }
            }
            Loader {
                width: parent.width
                active: panelController.todos.length > 0
                visible: active
                sourceComponent: AgentTodoStrip { controller: panelController }
            }
            AgentComposer {
                id: composer
                width: parent.width
                height: implicitHeight
                controller: panel.composerController
            }
        }
    }

    // Over everything while files are dragged in; it takes no input, so the drop reaches
    // the panel's drop area beneath.
    Rectangle {
        objectName: "agent-drop-overlay"
        anchors.fill: parent
        visible: panelController.dropHovering
        color: Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g, OrvexTheme.palette.accent.b, 0.08)
        border.width: 1.5
        border.color: OrvexTheme.palette.accent

        Rectangle {
            anchors.centerIn: parent
            width: dropRow.implicitWidth + 32
            height: 40
            radius: height / 2
            color: OrvexTheme.palette.surface
            border.width: 1
            border.color: OrvexTheme.palette.accent
            Row {
                id: dropRow
                anchors.centerIn: parent
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: OrvexIcons.family
                    font.pixelSize: 16
                    text: OrvexIcons.glyph(0xE12D) // the add menu's attachment icon
                    color: OrvexTheme.palette.accent
                }
                Text {
                    objectName: "agent-drop-overlay-text"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "松开以添加附件"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: OrvexTheme.palette.textPrimary
                }
            }
        }
    }
}
