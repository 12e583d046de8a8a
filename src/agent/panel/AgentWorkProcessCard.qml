import QtQuick
import OrvexDeck

// A run of reasoning and tool steps as one line ("正在思考 12 秒", "已思考 1 分 05 秒")
// that opens into the steps: read groups, reasoning titles and tool cards. A live run
// stays open; when it ends the card folds until the user opens it.
Column {
    id: card

    property string segmentId
    property bool live: false
    property real startedAt: 0
    property real endedAt: -1
    // The timeline: the steps model, the run clock and the confirmation scope.
    property var timeline: null
    property var onOpenLink: null
    property bool expanded: false

    readonly property bool open: live || expanded
    readonly property var items: timeline ? timeline.processItems(segmentId) : null
    readonly property int _ms: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(180)

    objectName: "agent-work-process-" + segmentId
    spacing: 6

    OrvexTapTarget {
        objectName: "agent-work-process-toggle"
        width: toggleRow.implicitWidth + 8
        height: toggleRow.implicitHeight + 4
        borderRadius: 6
        pressedScale: 1
        drawsFocusRing: false
        onTap: card.live ? null : () => { card.expanded = !card.expanded }
        semanticLabel: card.open ? "收起工作过程" : "展开工作过程"
        Row {
            id: toggleRow
            x: 2
            y: 2
            spacing: 6
            AgentWorkTimerLabel {
                startedAt: card.startedAt
                endedAt: card.endedAt
                running: card.live
                runningLabel: "正在思考"
                doneLabel: "已思考"
                fontSize: 13.5
                fontWeight: Font.DemiBold
                runClock: card.timeline
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                font.family: OrvexIcons.family
                font.pixelSize: 14
                text: OrvexIcons.glyph(0xE06F)
                color: OrvexTheme.palette.textTertiary
                rotation: card.open ? 90 : 0
                Behavior on rotation { NumberAnimation { duration: card._ms; easing.type: Easing.OutCubic } }
            }
        }
    }

    Item {
        id: details
        objectName: "agent-work-process-details"
        width: parent.width
        clip: true
        height: card.open ? steps.implicitHeight : 0
        opacity: card.open ? 1 : 0
        visible: height > 0
        Behavior on height {
            NumberAnimation {
                duration: card._ms
                easing.type: Easing.BezierSpline
                easing.bezierCurve: card.open ? [0.22, 1.0, 0.36, 1.0, 1, 1] : [0.64, 0.0, 0.78, 0.0, 1, 1]
            }
        }
        Behavior on opacity { NumberAnimation { duration: card._ms } }

        Rectangle {
            width: 2
            height: parent.height
            color: Qt.rgba(OrvexTheme.palette.textTertiary.r, OrvexTheme.palette.textTertiary.g,
                           OrvexTheme.palette.textTertiary.b, 0.3)
        }

        Column {
            id: steps
            x: 12
            width: parent.width - 12
            spacing: 6
            Repeater {
                model: card.open || details.height > 0 ? card.items : null
                delegate: Loader {
                    id: step
                    required property string itemKind
                    required property var message
                    required property var messages
                    required property string groupStatus
                    required property bool lastInRun
                    width: steps.width
                    sourceComponent: itemKind === "readGroup" ? readGroup
                        : message.role === "reasoning" ? reasoning : tool

                    Component {
                        id: readGroup
                        AgentReadToolGroupCard {
                            width: steps.width
                            messages: step.messages
                            status: step.groupStatus
                            confirmation: card.timeline
                            onOpenLink: card.onOpenLink
                        }
                    }
                    Component {
                        id: reasoning
                        AgentProcessReasoningSummary {
                            width: steps.width
                            content: step.message.content
                            live: card.live && step.lastInRun
                        }
                    }
                    Component {
                        id: tool
                        AgentToolCard {
                            width: steps.width
                            message: step.message
                            confirmation: card.timeline
                            onOpenLink: card.onOpenLink
                        }
                    }
                }
            }
        }
    }
}
