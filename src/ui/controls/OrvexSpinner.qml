import QtQuick
import OrvexDeck

// A small arc turning once per 850 ms, only while it is shown: a running animator keeps
// the window drawing frames, also for a hidden spinner (every action button holds one).
// Under reduced motion it rests where it is and resumes from there when motion is
// allowed again.
Item {
    id: spinner

    property real size: 18
    // null: the palette's accent.
    property var color: null
    // null: max(1.6, size / 9).
    property var strokeWidth: null

    readonly property color strokeColor: color !== null && color !== undefined ? color : OrvexTheme.palette.accent
    readonly property real stroke: strokeWidth !== null && strokeWidth !== undefined ? strokeWidth : Math.max(1.6, size / 9)
    readonly property bool turning: turn.running

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Accessible.role: Accessible.Animation
    Accessible.name: "正在处理"

    OrvexArcItem {
        id: arc
        objectName: "orvex-spinner-arc"
        anchors.fill: parent
        color: spinner.strokeColor
        strokeWidth: spinner.stroke
        sweep: 0.71
    }

    RotationAnimator {
        id: turn
        target: arc
        duration: 850
        loops: Animation.Infinite
        running: false
    }

    function _sync() {
        if (OrvexAccessibility.reduceNonEssentialMotion || !spinner.visible) {
            turn.stop()
        } else if (!turn.running) {
            turn.from = arc.rotation % 360
            turn.to = turn.from + 360
            turn.start()
        }
    }
    Connections {
        target: OrvexAccessibility
        function onChanged() { spinner._sync() }
    }
    onVisibleChanged: _sync()
    Component.onCompleted: _sync()
}
