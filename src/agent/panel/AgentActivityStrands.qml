import QtQuick
import OrvexDeck

// The strands at the end of the timeline: they pulse up (energy 0 to 1, size 0.76 to
// 0.6) over 1600 ms while the agent works and settle again when it stops.
AgentVoiceReactiveStrands {
    id: activity

    property bool active: false
    property real progress: active ? 1 : 0

    objectName: "agent-activity-strands"
    energy: progress
    sizeFactor: 0.76 + (0.6 - 0.76) * progress
    spread: 12

    Behavior on progress {
        NumberAnimation {
            duration: 1600
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.05, 0, 0.133333, 0.06, 0.166666, 0.4, 0.208333, 0.82, 0.25, 1, 1, 1]
        }
    }
}
