import QtQuick
import OrvexDeck

// A small arc turning once per 850 ms. Under reduced motion it rests where it is and
// resumes from there when motion is allowed again.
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

    Canvas {
        id: arc
        objectName: "orvex-spinner-arc"
        anchors.fill: parent
        antialiasing: true
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const w = spinner.stroke
            const side = Math.max(0, spinner.size - w)
            ctx.lineWidth = w
            ctx.lineCap = "round"
            ctx.strokeStyle = spinner.strokeColor
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, side / 2, -Math.PI / 2, -Math.PI / 2 + 0.71 * 2 * Math.PI, false)
            ctx.stroke()
        }
    }
    onStrokeColorChanged: arc.requestPaint()
    onStrokeChanged: arc.requestPaint()
    onSizeChanged: arc.requestPaint()

    RotationAnimator {
        id: turn
        target: arc
        duration: 850
        loops: Animation.Infinite
        running: false
    }

    function _sync() {
        if (OrvexAccessibility.reduceNonEssentialMotion) {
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
    Component.onCompleted: _sync()
}
