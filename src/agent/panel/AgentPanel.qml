import QtQuick
import OrvexDeck

// The agent's chat screen over one session: the thread header, the running background
// tasks, the working-folder warning and the find bar above the conversation, the
// conversation (a spinner while the device connects, the empty state, or the timeline),
// and, floating above its foot, the approval and question cards, the to-do strip and the
// composer; at the right the side rail (the conversation card) with its resize handle,
// the conversation giving it room. The controller keeps what the screen remembers;
// handing the panel another session resets the conversation's part of it.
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

    // The working-folder picker the conversation card and the warning open.
    Component {
        id: workspacePicker
        AgentWorkspacePicker {}
    }
    Component.onCompleted: panelController.conversations.setPickerView(workspacePicker)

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
            width: parent.width
            active: panelController.workspaceWarning.length > 0
            visible: active
            sourceComponent: AgentWorkspaceWarning {
                message: panelController.workspaceWarning
                onReselect: () => panelController.conversations.requestWorkspace()
            }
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

        // The side rail's width here, and the room the conversation leaves it: eased
        // with the page curve, at once while its edge is dragged.
        readonly property real railShownWidth: {
            panelController.railWidth
            return panelController.railWidthIn(width)
        }
        property real rightInset: panelController.railOpen ? railShownWidth + 20 : 0
        Behavior on rightInset {
            enabled: !panelController.railResizing
            NumberAnimation {
                duration: OrvexPageMotion.duration(180)
                easing.type: Easing.BezierSpline
                easing.bezierCurve: OrvexPageMotion.pageCurve
            }
        }

        Item {
            id: messageArea
            anchors.fill: parent
            anchors.topMargin: 4
            anchors.bottomMargin: 12
            anchors.rightMargin: body.rightInset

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
            width: parent.width - 20 - body.rightInset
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

        AgentPanelRail {
            id: rail
            x: body.width - 12 - width
            y: 4
            width: body.railShownWidth
            height: Math.max(0, body.height - 16)
            enabled: panelController.railOpen
            entries: panelController.railEntries
            cards: ({ conversation: conversationCard })
            onReorder: order => panelController.setRailOrder(order)
        }

        Component {
            id: conversationCard
            AgentConversationCard {
                controller: panelController.conversations
                onClose: () => panelController.closeConversationPanel()
            }
        }

        // The rail's left edge: dragged to the left it widens the rail.
        MouseArea {
            id: railHandle
            objectName: "agent-rail-resize-handle"
            property real lastX: 0
            visible: panelController.railOpen
            x: body.width - (body.railShownWidth + 12 - 5) - width
            y: 4
            width: 24
            height: Math.max(0, body.height - 16)
            hoverEnabled: true
            preventStealing: true
            cursorShape: Qt.SizeHorCursor
            onPressed: mouse => {
                lastX = mapToItem(body, mouse.x, mouse.y).x
                panelController.railResizing = true
            }
            onPositionChanged: mouse => {
                if (!pressed)
                    return
                const x = mapToItem(body, mouse.x, mouse.y).x
                panelController.resizeRail(x - lastX, body.width)
                lastX = x
            }
            onReleased: panelController.railResizing = false
            onCanceled: panelController.railResizing = false
            AgentRailGrip {
                x: parent.width - 10 - width
                anchors.verticalCenter: parent.verticalCenter
                width: 4
                height: 44
                hovered: railHandle.containsMouse || railHandle.pressed
                active: railHandle.pressed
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
