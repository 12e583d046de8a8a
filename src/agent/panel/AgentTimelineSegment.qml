import QtQuick
import OrvexDeck

// One segment of the timeline: a work-process card for a run of process steps, else the
// message by itself (the user's prompt, a Markdown reply or plan, a tool card, the
// compaction note, a notice).
Item {
    id: segment

    property string segmentKind
    property string segmentId
    property string messageRole
    property string content
    // The message's value, for the views that read more than its text (tool cards).
    property var message: null
    property bool live: false
    property real startedAt: 0
    property real endedAt: -1
    property var timeline: null
    property var onOpenLink: null
    // A reply written in plan mode, and whether the turn is still writing it.
    property bool planMode: false
    property bool drafting: false
    property var onExecutePlan: null
    property var onContinuePlan: null
    readonly property bool compactionNote: messageRole === "system"
        && (content.trim() === "正在压缩上下文" || content.trim() === "已压缩上下文")

    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    Loader {
        id: loader
        width: segment.width
        sourceComponent: segment.segmentKind === "process" ? processCard
            : segment.messageRole === "user" ? userBubble
            : segment.messageRole === "tool" ? toolCard
            : segment.messageRole === "assistant" ? (segment.planMode ? planCard : reply)
            : segment.compactionNote ? compactionNoteView : notice
    }

    Component {
        id: processCard
        AgentWorkProcessCard {
            width: segment.width
            segmentId: segment.segmentId
            live: segment.live
            startedAt: segment.startedAt
            endedAt: segment.endedAt
            timeline: segment.timeline
            onOpenLink: segment.onOpenLink
        }
    }
    Component {
        id: toolCard
        AgentToolCard {
            width: segment.width
            message: segment.message
            confirmation: segment.timeline
            onOpenLink: segment.onOpenLink
        }
    }
    Component {
        id: reply
        AgentMarkdownView {
            width: segment.width
            document: segment.timeline ? segment.timeline.markdownFor(segment.segmentId) : null
            text: segment.timeline ? "" : segment.content
            onOpenLink: segment.onOpenLink
        }
    }
    Component {
        id: planCard
        AgentPlanResultCard {
            width: segment.width
            document: segment.timeline ? segment.timeline.markdownFor(segment.segmentId) : null
            text: segment.timeline ? "" : segment.content
            drafting: segment.drafting
            onExecutePlan: segment.onExecutePlan
            onContinuePlan: segment.onContinuePlan
            onOpenLink: segment.onOpenLink
        }
    }
    Component {
        id: compactionNoteView
        AgentCompactionNote {
            objectName: "agent-compaction-" + segment.segmentId
            width: segment.width
            running: segment.content.trim() === "正在压缩上下文"
        }
    }
    Component {
        id: userBubble
        // The prompt, right-aligned in its bubble beside the user's avatar.
        Item {
            width: segment.width
            implicitHeight: bubble.height
            Rectangle {
                id: bubble
                objectName: "agent-user-bubble"
                anchors.right: avatar.left
                anchors.rightMargin: 7
                width: Math.min(AgentTimelineTexts.userBubbleWidth(segment.width), promptText.implicitWidth + 28)
                height: promptText.implicitHeight + 20
                radius: 16
                color: OrvexTheme.dark ? "#1F2023" : OrvexTheme.palette.surface
                border.width: 1
                border.color: OrvexTheme.dark ? "#444444" : OrvexTheme.palette.border
                TextEdit {
                    id: promptText
                    objectName: "agent-user-prompt-text"
                    x: 14
                    y: 10
                    width: parent.width - 28
                    text: segment.content
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.pixelSize: 14
                    color: OrvexTheme.palette.textPrimary
                }
            }
            Rectangle {
                id: avatar
                objectName: "agent-user-avatar"
                anchors.right: parent.right
                width: 24
                height: 24
                radius: 12
                color: OrvexTheme.palette.textPrimary
                Text {
                    anchors.centerIn: parent
                    font.family: OrvexIcons.family
                    font.pixelSize: 14
                    text: OrvexIcons.glyph(0xE19F) // user
                    color: OrvexTheme.palette.surface
                }
            }
        }
    }
    Component {
        id: notice
        Text {
            width: segment.width
            text: segment.content
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: segment.message && segment.message.isError ? OrvexTheme.palette.danger : OrvexTheme.palette.textTertiary
        }
    }
}
