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
    // A user message's attachments as chip values.
    property var attachments: []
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
        // The prompt, right-aligned in its bubble beside the user's avatar: its
        // attachments first, then its text (none when it is only blank).
        Item {
            id: userRow
            width: segment.width
            implicitHeight: bubble.height
            readonly property bool hasText: segment.content.trim().length > 0
            readonly property real maxWidth: AgentTimelineTexts.userBubbleWidth(segment.width)
            Rectangle {
                id: bubble
                objectName: "agent-user-bubble"
                anchors.right: avatar.left
                anchors.rightMargin: 7
                width: Math.min(userRow.maxWidth,
                                Math.max(userRow.hasText ? promptText.implicitWidth : 0,
                                         tray.visible ? tray.chipsWidth : 0) + 28)
                height: body.implicitHeight + 20
                radius: 16
                color: AgentConversationStyle.raisedFill
                border.width: 1
                border.color: AgentConversationStyle.raisedBorder
                Column {
                    id: body
                    x: 14
                    y: 10
                    width: parent.width - 28
                    spacing: 10
                    Flow {
                        id: tray
                        objectName: "agent-user-attachments"
                        visible: segment.attachments.length > 0
                        width: parent.width
                        spacing: 6
                        // The chips' own widths laid in one row: what the bubble grows to.
                        readonly property real chipsWidth: {
                            let w = 0
                            for (let i = 0; i < chips.count; ++i) {
                                const chip = chips.itemAt(i)
                                if (chip)
                                    w += chip.width + (i > 0 ? spacing : 0)
                            }
                            return w
                        }
                        Repeater {
                            id: chips
                            model: segment.attachments
                            AgentAttachmentChip {
                                required property var modelData
                                attachment: modelData
                            }
                        }
                    }
                    TextEdit {
                        id: promptText
                        objectName: "agent-user-prompt-text"
                        visible: userRow.hasText
                        width: parent.width
                        text: segment.content
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        font.pixelSize: 14
                        color: OrvexTheme.palette.textPrimary
                    }
                }
            }
            // The account's picture while one is known, else the person icon.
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
                    visible: !picture.hasPicture
                    font.family: OrvexIcons.family
                    font.pixelSize: 14
                    text: OrvexIcons.glyph(0xE19F) // user
                    color: OrvexTheme.palette.surface
                }
                OrvexAvatarPicture {
                    id: picture
                    objectName: "agent-user-avatar-picture"
                    anchors.fill: parent
                    bytes: accountAvatar.hasImage ? accountAvatar.bytes : ""
                }
                AccountActiveAvatar {
                    id: accountAvatar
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
