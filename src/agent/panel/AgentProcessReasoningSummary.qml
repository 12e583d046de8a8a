import QtQuick
import OrvexDeck

// A reasoning step inside the work-process card: its short titles, or while it is the
// live end of the run, its last title (or "正在思考") shimmering.
Column {
    id: summary

    property string content
    property bool live: false
    readonly property var titles: AgentTimelineTexts.reasoningTitles(content)

    objectName: "agent-reasoning-summary"
    spacing: 6

    AgentThinkingShimmerText {
        objectName: "agent-reasoning-live"
        visible: summary.live
        width: summary.width
        text: summary.titles.length > 0 ? summary.titles[summary.titles.length - 1] : "正在思考"
        fontSize: 13.5
        maximumLineCount: 2
    }

    Repeater {
        model: summary.live ? [] : summary.titles
        delegate: Text {
            required property var modelData
            objectName: "agent-reasoning-title"
            width: summary.width
            text: modelData
            wrapMode: Text.Wrap
            font.pixelSize: 13
            font.weight: Font.DemiBold
            lineHeight: 1.5
            color: OrvexTheme.palette.textTertiary
        }
    }
}
