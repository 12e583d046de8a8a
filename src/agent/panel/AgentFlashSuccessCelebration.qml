import QtQuick
import Qt5Compat.GraphicalEffects
import OrvexDeck

// The check over a firmware card whose flash succeeded: it rises from 40 px below with
// a small overshoot, turns upright from 80 degrees, sheds its blur and draws its stroke
// (580 ms), then fades out after 1.7 s. Without animations it shows drawn at once.
Item {
    id: celebration

    // The entry's three curves over its 580 ms.
    property real main: 0
    property real bob: 0
    property real draw: 0
    property bool hidden: false

    objectName: "agent-flash-celebration"
    enabled: false
    opacity: hidden ? 0 : 1
    Behavior on opacity { NumberAnimation { duration: OrvexPageMotion.duration(300); easing.type: Easing.OutCubic } }

    Component.onCompleted: {
        if (OrvexPageMotion.animationsDisabled) {
            main = 1
            bob = 1
            draw = 1
        } else {
            entry.start()
        }
    }

    Timer {
        interval: 1700
        running: true
        onTriggered: celebration.hidden = true
    }

    ParallelAnimation {
        id: entry
        NumberAnimation {
            target: celebration; property: "main"; from: 0; to: 1; duration: 500
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1.0, 0.36, 1.0, 1, 1]
        }
        NumberAnimation {
            target: celebration; property: "bob"; from: 0; to: 1; duration: 500
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.34, 1.35, 0.64, 1.0, 1, 1]
        }
        SequentialAnimation {
            PauseAnimation { duration: 80 }
            NumberAnimation {
                target: celebration; property: "draw"; from: 0; to: 1; duration: 500
                easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1.0, 0.36, 1.0, 1, 1]
            }
        }
    }

    AgentCheckDrawItem {
        id: check
        objectName: "agent-flash-check"
        width: 34
        height: 34
        x: (celebration.width - width) / 2
        y: (celebration.height - height) / 2 + (1 - celebration.bob) * 40
        rotation: (1 - celebration.main) * 80
        opacity: Math.max(0, Math.min(1, celebration.main))
        progress: celebration.draw
        color: OrvexTheme.palette.success
        readonly property real blur: (1 - celebration.main) * 10
        layer.enabled: blur > 0.05
        layer.effect: GaussianBlur {
            radius: check.blur
            samples: 1 + Math.ceil(check.blur) * 2
        }
    }
}
