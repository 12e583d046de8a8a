import QtQuick
import OrvexDeck

// A reply written in plan mode: the plan under its title, and once it is written, the
// choice to carry it out or to keep refining it. While the turn still writes it the title
// says so and no buttons are offered.
Rectangle {
    id: card

    // The plan's blocks (a streaming reply's, fed from C++) or, without them, its text.
    property QtObject document: null
    property string text
    property bool drafting: false
    property var onExecutePlan: null
    property var onContinuePlan: null
    property var onOpenLink: null

    objectName: "agent-plan-result-card"
    implicitHeight: body.implicitHeight + 10 + 8
    radius: 9
    color: OrvexTheme.palette.surface
    border.width: 1
    border.color: Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g, OrvexTheme.palette.accent.b, 0.45)

    Column {
        id: body
        x: 11
        y: 10
        width: card.width - 11 - 8
        spacing: 0

        Row {
            spacing: 7
            Text {
                anchors.verticalCenter: parent.verticalCenter
                font.family: OrvexIcons.family
                font.pixelSize: 17
                text: OrvexIcons.glyph(0xE1D0) // the plan-mode icon of the add menu
                color: OrvexTheme.palette.accent
            }
            Text {
                objectName: "agent-plan-title"
                anchors.verticalCenter: parent.verticalCenter
                text: card.drafting ? "正在整理执行计划" : "执行计划"
                font.pixelSize: 13 // 12.5, rounded as the shimmer label rounds it
                font.weight: Font.DemiBold
                color: OrvexTheme.palette.textPrimary
            }
        }
        Item { width: 1; height: 8 }
        AgentMarkdownView {
            width: body.width
            document: card.document
            text: card.document ? "" : card.text
            bodyColor: OrvexTheme.palette.textPrimary
            onOpenLink: card.onOpenLink
        }
        Item { width: 1; height: 10; visible: !card.drafting }
        Flow {
            objectName: "agent-plan-actions"
            visible: !card.drafting
            width: body.width
            spacing: 4
            WorkbenchPillButton {
                objectName: "agent-plan-run"
                label: "开始执行"
                onPressed: card.onExecutePlan
            }
            WorkbenchPillButton {
                objectName: "agent-plan-continue-guidance"
                label: "继续指引"
                variant: WorkbenchPillVariant.Neutral
                onPressed: card.onContinuePlan
            }
        }
    }
}
