import QtQuick
import OrvexDeck

// The elapsed time of a run: "正在思考 12 秒" while running (ticking every second and
// leaving out the time the run waited for the user), "已思考 1 分 05 秒" when done.
Item {
    id: timer

    property real startedAt: 0   // milliseconds since the epoch
    property real endedAt: -1    // none: -1
    property bool running: false
    property string runningLabel
    property string doneLabel
    property real fontSize: 13.5
    property int fontWeight: Font.DemiBold
    property bool shimmer: false
    // The run clock: an object with pausedMilliseconds(), or null.
    property var runClock: null

    property real now: Date.now()
    readonly property string text: AgentTimelineTexts.workTimerText(
        running ? runningLabel : doneLabel, startedAt, endedAt, running, now,
        running && runClock ? runClock.pausedMilliseconds() : 0)

    objectName: "agent-work-timer"
    implicitWidth: running && shimmer ? shimmerText.implicitWidth : plainText.implicitWidth
    implicitHeight: plainText.implicitHeight

    onRunningChanged: now = Date.now()
    onStartedAtChanged: now = Date.now()
    onEndedAtChanged: now = Date.now()

    Timer {
        interval: 1000
        repeat: true
        running: timer.running && timer.visible
        onTriggered: timer.now = Date.now()
    }

    Text {
        id: plainText
        visible: !(timer.running && timer.shimmer)
        text: timer.text
        color: OrvexTheme.palette.textTertiary
        font.pixelSize: Math.round(timer.fontSize)
        font.weight: timer.fontWeight
        lineHeight: 1.5
    }

    AgentThinkingShimmerText {
        id: shimmerText
        visible: timer.running && timer.shimmer
        text: timer.text
        textColor: OrvexTheme.palette.textTertiary
        fontSize: timer.fontSize
        fontWeight: timer.fontWeight
        elide: Text.ElideNone
    }
}
