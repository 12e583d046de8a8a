import QtQuick
import OrvexDeck

// Two or more consecutive file reads folded into one card ("读取 3 个文件") that opens
// into their tool cards.
Rectangle {
    id: card

    property var messages: []
    property string status: "completed"
    property var confirmation: null
    property var onOpenLink: null
    property bool expanded: false

    readonly property bool failed: status === "failed"

    objectName: "agent-read-group"
    implicitHeight: column.implicitHeight + 2
    radius: 8
    color: OrvexTheme.palette.surface
    border.width: 1
    border.color: failed ? OrvexTheme.palette.dangerBorder : OrvexTheme.palette.border
    clip: true

    Column {
        id: column
        x: 1
        y: 1
        width: parent.width - 2
        OrvexTapTarget {
            objectName: "agent-read-group-header"
            width: parent.width
            height: 40
            borderRadius: 8
            pressedScale: 1
            drawsFocusRing: false
            onTap: () => { card.expanded = !card.expanded }
            semanticLabel: card.expanded ? "收起文件读取详情" : "展开文件读取详情"
            Row {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 16
                spacing: 9
                Rectangle {
                    width: 24
                    height: 24
                    radius: 7
                    color: OrvexTheme.palette.fill
                    OrvexSpinner {
                        anchors.centerIn: parent
                        visible: card.status === "running"
                        size: 14
                        strokeWidth: 1.7
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: card.status !== "running"
                        font.family: OrvexIcons.family
                        font.pixelSize: 15
                        text: OrvexIcons.glyph(0xE0CF)
                        color: card.failed ? OrvexTheme.palette.danger : OrvexTheme.palette.textSecondary
                    }
                }
                Text {
                    objectName: "agent-read-group-title"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 24 - statusText.implicitWidth - 18 - 27
                    text: "读取 " + card.messages.length + " 个文件"
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: OrvexTheme.palette.textPrimary
                }
                Text {
                    id: statusText
                    anchors.verticalCenter: parent.verticalCenter
                    text: AgentTimelineTexts.toolStatusLabel(card.status, card.failed)
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: card.failed ? OrvexTheme.palette.danger
                         : card.status === "running" ? OrvexTheme.palette.warning : OrvexTheme.palette.success
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: OrvexIcons.family
                    font.pixelSize: 18
                    text: OrvexIcons.glyph(card.expanded ? 0xE06D : 0xE06F)
                    color: OrvexTheme.palette.textTertiary
                }
            }
        }
        Column {
            visible: card.expanded
            x: 8
            width: parent.width - 16
            spacing: 7
            bottomPadding: card.expanded ? 8 : 0
            Repeater {
                model: card.expanded ? card.messages : []
                delegate: AgentToolCard {
                    required property var modelData
                    width: parent ? parent.width : 0
                    message: modelData
                    confirmation: card.confirmation
                    onOpenLink: card.onOpenLink
                }
            }
        }
    }
}
