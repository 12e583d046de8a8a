import QtQuick
import OrvexDeck

// The conversation's timeline: one row per segment of every message group in a content
// lane at most 760 wide, the strands at its end while the agent works (or after its
// reply), following the bottom while the user has not scrolled away. Inside the panel
// its controller keeps the following, the find match (framed as a lit card and brought
// to 32 % of the height) and the links; alone it follows and opens web links itself.
Item {
    id: timeline

    property QtObject session: null
    property AgentPanelController controller: null
    property bool listening: false
    property real voiceLevel: 0
    // The strands at the conversation's end (their home), while the list shows them.
    property Item threadStrands: null
    readonly property bool strandsHidden: controller !== null && controller.choreography.homeHidden
    readonly property alias model: timelineModel
    readonly property alias list: list
    readonly property alias selection: selection
    // How much of the list's foot the floating column (cards, to-dos, composer) covers:
    // the newest line is followed to above it.
    property real coveredBottom: 0
    property bool ownFollowBottom: true
    readonly property bool followBottom: controller ? controller.followBottom : ownFollowBottom
    readonly property int matchGroup: controller && controller.searchOpen ? controller.currentMatchGroup : -1
    readonly property int _scrollMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(180)

    objectName: "agent-timeline"

    function openLink(target) {
        if (controller) {
            controller.openExternalLink(String(target))
            return
        }
        const text = String(target).trim()
        if (/^https?:\/\//i.test(text))
            Qt.openUrlExternally(text)
    }

    function distanceToBottom() {
        return Math.max(0, list.contentHeight + list.topMargin + list.bottomMargin - list.height
                        - (list.contentY - list.originY + list.topMargin))
    }

    // The list's end: its last row, the strands and the bottom margin that keeps them
    // clear of the floating column.
    function jumpToEnd() {
        list.positionViewAtEnd()
        list.contentY = Math.max(list.originY - list.topMargin,
                                 list.originY + list.contentHeight + list.bottomMargin - list.height)
    }

    // While following, a list that grows (a streamed line, the turn's closing time) or a
    // composer that grows keeps its end in view; a scroll under way finishes first.
    function keepFollowing() {
        if (!timeline.followBottom || list.moving || scroll.running || timeline.matchGroup >= 0)
            return
        if (timeline.distanceToBottom() > 0.5)
            Qt.callLater(timeline.jumpToEnd)
    }

    function scrollToEnd() {
        if (!timeline.followBottom)
            return
        const from = list.contentY
        timeline.jumpToEnd()
        const to = list.contentY
        if (Math.abs(to - from) > 64 && timeline._scrollMs > 0) {
            list.contentY = from
            scroll.to = to
            scroll.duration = timeline._scrollMs
            scroll.restart()
        }
    }

    // Brings a group's first row to 32 % of the list's height.
    function reveal(groupIndex) {
        const row = timelineModel.firstRowOfGroup(groupIndex)
        if (row < 0)
            return
        scroll.stop()
        const from = list.contentY
        list.positionViewAtIndex(row, ListView.Beginning)
        const top = list.originY - list.topMargin
        const bottom = Math.max(top, list.originY + list.contentHeight + list.bottomMargin - list.height)
        const to = Math.min(bottom, Math.max(top, list.contentY - list.height * 0.32))
        list.contentY = from
        scroll.to = to
        scroll.duration = timeline._scrollMs
        scroll.restart()
    }

    NumberAnimation {
        id: scroll
        target: list
        property: "contentY"
        easing.type: Easing.OutCubic
        onRunningChanged: if (!running) timeline.keepFollowing()
    }

    Connections {
        target: timeline.controller
        function onScrollToBottomRequested() { Qt.callLater(timeline.scrollToEnd) }
        function onRevealRequested(groupIndex, groupCount) { Qt.callLater(timeline.reveal, groupIndex) }
    }

    AgentTimelineModel {
        id: timelineModel
        session: timeline.session
        onTimelineChanged: if (!timeline.controller && timeline.followBottom) Qt.callLater(list.positionViewAtEnd)
    }

    // Text selected by a drag may run across rows (messages); copying gives it in order.
    AgentTextSelectionArea {
        id: selection
        objectName: "agent-message-selection"
        anchors.fill: parent
        flickable: list

        ListView {
            id: list
            objectName: "agent-timeline-list"
            anchors.fill: parent
            model: timelineModel
            topMargin: 12
            bottomMargin: Math.max(100, timeline.coveredBottom + 16)
            spacing: 0
            cacheBuffer: timelineModel.running ? 320 : 1048576
            boundsBehavior: Flickable.StopAtBounds
            onContentHeightChanged: timeline.keepFollowing()
            onBottomMarginChanged: timeline.keepFollowing()
            onHeightChanged: timeline.keepFollowing()
            onMovementEnded: {
                if (timeline.controller)
                    timeline.controller.userScrolled(timeline.distanceToBottom())
                else
                    timeline.ownFollowBottom = timeline.distanceToBottom() <= 80
            }

            delegate: Item {
                id: row
                required property string segmentId
                required property string segmentKind
                required property var message
                required property string messageRole
                required property string content
                required property bool live
                required property real startedAt
                required property real endedAt
                required property int groupIndex
                required property bool firstInGroup
                required property bool lastInGroup
                required property bool userGroup
                required property bool planMode
                required property bool drafting
                required property var attachments
                required property bool groupLive
                required property real turnStartedAt
                required property real turnFinishedAt
                required property bool turnTimeShown
                readonly property bool highlighted: timeline.matchGroup === groupIndex
                readonly property AgentPanelController panelController: timeline.controller
                function openLink(target) { timeline.openLink(target) }
                readonly property bool restorable: lastInGroup && timeline.controller !== null
                    && timeline.controller.restorableGroups.indexOf(groupIndex) >= 0
                // The reply's last row closes with the time its turn took.
                readonly property bool timed: lastInGroup && turnTimeShown
                width: list.width
                height: mount.implicitHeight + (firstInGroup ? 18 : 8) + (restorable ? restore.height + 8 : 0)
                        + (timed ? turnTime.implicitHeight + 8 : 0)

                // One node per group for assistive technology (on its first row; the group's
                // other rows fold into it), announced as selected while it is the find match.
                objectName: firstInGroup ? "agent-message-semantics-" + segmentId : ""
                Accessible.role: Accessible.ListItem
                Accessible.name: userGroup ? "你的消息" : "OrvexDeck Agent 消息"
                Accessible.selectable: true
                Accessible.selected: highlighted
                Accessible.ignored: !firstInGroup

                // The find match: one lit card around every row of its group.
                Item {
                    objectName: row.highlighted && row.firstInGroup ? "agent-message-highlight-" + row.segmentId : ""
                    visible: row.highlighted
                    x: mount.x - 10
                    width: mount.width + 20
                    height: row.height
                    clip: true
                    Rectangle {
                        y: row.firstInGroup ? mount.y - 10 : -20
                        width: parent.width
                        height: (row.lastInGroup ? row.height - 2 : row.height + 20) - y
                        radius: 8
                        color: OrvexTheme.palette.surface
                        border.width: 1.25
                        border.color: OrvexTheme.palette.accent
                        Rectangle {
                            visible: row.firstInGroup
                            x: 8
                            y: 1.25
                            width: parent.width - 16
                            height: 1
                            color: AgentConversationStyle.highlightTint
                        }
                    }
                }

                // A row the running turn is writing unfolds into place when it appears.
                AgentMountGlide {
                    id: mount
                    y: row.firstInGroup ? 10 : 0
                    x: Math.max(10, (row.width - width) / 2)
                    width: Math.min(760, row.width - 20)
                    glide: row.live

                    AgentTimelineSegment {
                        id: segmentView
                        objectName: "agent-segment-" + row.segmentId
                        width: mount.width
                        segmentKind: row.segmentKind
                        segmentId: row.segmentId
                        messageRole: row.messageRole
                        // A reply's text and value stay out of the scripts (its blocks come
                        // from the model): a streaming reply would otherwise pass its whole
                        // text through them, and collect it as garbage, for every piece.
                        content: row.messageRole === "assistant" ? "" : row.content
                        attachments: row.messageRole === "user" ? row.attachments : []
                        message: row.segmentKind === "standalone" && row.messageRole !== "assistant" ? row.message : null
                        live: row.live
                        startedAt: row.startedAt
                        endedAt: row.endedAt
                        timeline: timelineModel
                        // Through the row: inside the segment "timeline" names its model.
                        onOpenLink: target => row.openLink(target)
                        planMode: row.planMode
                        drafting: row.drafting
                        onExecutePlan: row.panelController ? () => row.panelController.executePlan() : null
                        onContinuePlan: row.panelController ? () => row.panelController.continuePlan() : null
                    }
                }

                OrvexActionButton {
                    id: restore
                    objectName: "agent-restore-failed-input-" + row.groupIndex
                    visible: row.restorable
                    x: mount.x
                    y: mount.y + mount.height + 8
                    label: "恢复到输入框重试"
                    icon: 0xE145 // refresh-cw
                    role: OrvexActionRole.Secondary
                    appearance: OrvexActionAppearance.Plain
                    minHeight: 30
                    onPressed: () => timeline.controller.restoreFailedInput(row.groupIndex)
                }

                AgentWorkTimerLabel {
                    id: turnTime
                    objectName: row.timed ? "agent-turn-time-" + row.groupIndex : ""
                    visible: row.timed
                    x: mount.x
                    y: mount.y + mount.height + 8 + (row.restorable ? restore.height + 8 : 0)
                    startedAt: row.turnStartedAt
                    endedAt: row.turnFinishedAt
                    running: row.groupLive
                    runningLabel: "工作中"
                    doneLabel: "已用时"
                    fontSize: 12.5
                    fontWeight: Font.Normal
                    shimmer: true
                    runClock: timelineModel
                }
            }

            footer: Item {
                width: list.width
                height: timelineModel.tailShown ? 64 : 0
                visible: timelineModel.tailShown
                Item {
                    x: Math.max(0, Math.max(10, (parent.width - Math.min(760, parent.width - 20)) / 2) - 19.824)
                    width: 84
                    height: 64
                    AgentActivityStrands {
                        id: threadStrands
                        objectName: "agent-thread-strands"
                        width: 84
                        height: 84
                        y: -10
                        opacity: timeline.strandsHidden ? 0 : 1
                        Component.onCompleted: timeline.threadStrands = threadStrands
                        Component.onDestruction: if (timeline.threadStrands === threadStrands) timeline.threadStrands = null
                        active: timelineModel.running
                        listening: timeline.listening
                        level: timeline.voiceLevel
                    }
                    AgentWorkTimerLabel {
                        objectName: "agent-thinking-timer"
                        visible: timeline.controller !== null && timeline.controller.awaitingFirstReply
                        x: 84
                        anchors.verticalCenter: parent.verticalCenter
                        width: 240
                        startedAt: timeline.controller ? timeline.controller.promptStartedAt : 0
                        running: visible
                        runningLabel: "正在思考"
                        doneLabel: "已用时"
                        fontSize: 11
                        fontWeight: Font.Normal
                        shimmer: true
                    }
                }
            }
        }
    }
}
