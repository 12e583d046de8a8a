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
    // On a board: the surface that made the session, and the boards screen's flash scope.
    property AgentEmbeddedSurface surface: null
    property AgentFlashProgressScope flashScope: null
    readonly property AgentComposerController composerController: panelController.composer
    readonly property bool listening: composerController !== null && composerController.listening
    readonly property real voiceLevel: composerController ? composerController.voiceLevel : 0
    readonly property alias controller: panelController
    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(260)
    // The firmware record cards on screen, by record id.
    property var recordCards: ({})
    // The window's top layer, where the strands fly over everything.
    readonly property Item flightLayer: Window.contentItem ? Window.contentItem : panel
    readonly property AgentFlashChoreography choreography: panelController.choreography

    // An item's rectangle in the given item's coordinates, or null while it is not laid out.
    function rectOf(item, space) {
        if (!item || !item.visible || item.width <= 0 || item.height <= 0 || !space)
            return null
        return item.mapToItem(space, 0, 0, item.width, item.height)
    }
    function recordCardRect(id, space) {
        return id.length > 0 ? rectOf(panel.recordCards[id], space) : null
    }
    function setRecordCard(id, item, gone) {
        if (gone) {
            if (panel.recordCards[id] === item)
                delete panel.recordCards[id]
            return
        }
        panel.recordCards[id] = item
    }

    // The agent waits on a record: once the conversation stands still, open the firmware
    // card and fly the strands onto the record's card.
    function flyStrandsToRecord(id) {
        if (panelController.pendingFlashRecordId !== id)
            return
        panelController.openFirmwarePanelInPlace()
        const layer = panel.flightLayer
        const start = rectOf(timeline.threadStrands, layer)
        const move = panel.choreography.flyToRecord(id, start !== null && !OrvexPageMotion.animationsDisabled)
        if (move < 0)
            return
        const flight = morphFlight.createObject(layer, {
            startRect: start,
            homeBound: false,
            target: () => panel.recordCardRect(id, layer),
            startProvider: () => panel.rectOf(timeline.threadStrands, layer)
        })
        flight.onDone = () => {
            flight.destroy()
            panel.choreography.flightDone(move)
        }
    }
    function flyStrandsHome() {
        const layer = panel.flightLayer
        const start = panel.choreography.strandsAtRecord ? recordCardRect(panel.choreography.strandsRecordId, layer) : null
        const move = panel.choreography.flyHome(start !== null && !OrvexPageMotion.animationsDisabled)
        if (move < 0)
            return
        const flight = morphFlight.createObject(layer, {
            startRect: start,
            homeBound: true,
            target: () => panel.rectOf(timeline.threadStrands, layer)
        })
        flight.onDone = () => {
            flight.destroy()
            panel.choreography.flightDone(move)
        }
    }
    // A message goes out while no turn runs: the strands fly from where they rest (the
    // large ones of an empty conversation) to their place under it.
    function startStrandsFlight() {
        const layer = panel.flightLayer
        const empty = !panelController.hasMessages
        const start = rectOf(empty ? emptyState.strandsItem : timeline.threadStrands, layer)
        if (start === null || panel.choreography.strandsInFlight)
            return
        const count = panelController.groupCount
        const move = panel.choreography.startSendFlight()
        if (move < 0)
            return
        const flight = sendFlight.createObject(layer, {
            startRect: start,
            startSize: empty ? 1.5 : 0.76,
            startSpread: empty ? 22 : 12,
            target: () => panelController.groupCount > count ? panel.rectOf(timeline.threadStrands, layer) : null
        })
        flight.onDone = () => {
            flight.destroy()
            panel.choreography.flightDone(move)
        }
    }

    Component {
        id: morphFlight
        AgentStrandsMorphFlight { z: 1000 }
    }
    Component {
        id: sendFlight
        AgentStrandsFlight { z: 1000 }
    }

    AgentThreadSettleWait {
        id: settle
        list: timeline.list
        onSettled: id => panel.flyStrandsToRecord(id)
    }
    Connections {
        target: panel.choreography
        function onSettleRequested(id) { settle.begin(id) }
        function onHomeRequested() { Qt.callLater(panel.flyStrandsHome) }
    }
    Connections {
        target: panelController
        function onStrandsFlightRequested() { panel.startStrandsFlight() }
    }

    objectName: "agent-panel"
    color: OrvexTheme.palette.canvas

    AgentPanelController {
        id: panelController
        session: panel.session
        surface: panel.surface
        flashScope: panel.flashScope
        // Later, once the find bar is loaded; by then the panel may have gone with its view.
        onSearchFocusRequested: Qt.callLater(() => { if (findLoader && findLoader.item) findLoader.item.focusQuery() })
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
        boardSession: panelController.boardSession
        workspacePanelOpen: panelController.workspacePanelOpen
        firmwarePanelOpen: panelController.firmwarePanelOpen
        firmwareCount: panelController.firmware.count
        onToggleWorkspace: () => panelController.toggleWorkspacePanel()
        onToggleFirmware: () => panelController.toggleFirmwarePanel()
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
                id: emptyState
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
                coveredBottom: floating.height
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
            cards: ({ conversation: conversationCard, firmware: firmwareCard, workspace: workspaceCard })
            onReorder: order => panelController.setRailOrder(order)
        }

        Component {
            id: conversationCard
            AgentConversationCard {
                controller: panelController.conversations
                onClose: () => panelController.closeConversationPanel()
            }
        }
        Component {
            id: firmwareCard
            AgentFirmwareCard {
                controller: panelController.firmware
                strandsAtRecord: panel.choreography.strandsAtRecord
                strandsRecordId: panel.choreography.strandsRecordId
                onCardItem: (id, item, gone) => panel.setRecordCard(id, item, gone)
                onClose: () => panelController.closeFirmwarePanel()
            }
        }
        Component {
            id: workspaceCard
            AgentWorkspaceCard {
                controller: panelController.workspace
                onClose: () => panelController.closeWorkspacePanel()
            }
        }

        // Dims the panel around the card the agent waits on while the firmware card is open.
        AgentFlashSpotlight {
            anchors.fill: parent
            z: 5
            active: panelController.firmwarePanelOpen && panelController.pendingFlashRecordId.length > 0
            cardRect: () => {
                const id = panelController.pendingFlashRecordId.length > 0 ? panelController.pendingFlashRecordId
                                                                          : panel.choreography.strandsRecordId
                return panel.recordCardRect(id, body)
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
