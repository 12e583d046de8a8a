import QtQuick
import OrvexDeck

// The conversation's timeline: one row per segment of every message group in a content
// lane at most 760 wide, the strands at its end while the agent works (or after its
// reply), following the bottom while the user has not scrolled away.
Item {
    id: timeline

    property QtObject session: null
    property bool listening: false
    property real voiceLevel: 0
    readonly property alias model: timelineModel
    readonly property alias list: list
    property bool followBottom: true

    objectName: "agent-timeline"

    function openLink(target) {
        const text = String(target).trim()
        if (/^https?:\/\//i.test(text))
            Qt.openUrlExternally(text)
    }

    AgentTimelineModel {
        id: timelineModel
        session: timeline.session
        onTimelineChanged: if (timeline.followBottom) Qt.callLater(list.positionViewAtEnd)
    }

    ListView {
        id: list
        objectName: "agent-timeline-list"
        anchors.fill: parent
        model: timelineModel
        topMargin: 12
        bottomMargin: 100
        spacing: 0
        cacheBuffer: timelineModel.running ? 320 : 1048576
        boundsBehavior: Flickable.StopAtBounds
        onMovementEnded: timeline.followBottom = Math.max(0, contentHeight - height - contentY + originY) <= 80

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
            required property bool firstInGroup
            width: list.width
            height: mount.implicitHeight + (firstInGroup ? 18 : 8)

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
                    message: row.segmentKind === "standalone" && row.messageRole !== "assistant" ? row.message : null
                    live: row.live
                    startedAt: row.startedAt
                    endedAt: row.endedAt
                    timeline: timelineModel
                    onOpenLink: target => timeline.openLink(target)
                }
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
                    objectName: "agent-thread-strands"
                    width: 84
                    height: 84
                    y: -10
                    active: timelineModel.running
                    listening: timeline.listening
                    level: timeline.voiceLevel
                }
            }
        }
    }
}
