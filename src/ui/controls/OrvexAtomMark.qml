import QtQuick
import OrvexDeck

// The AI agent's glyph: three outlined ellipses about the centre, at 0°, 60° and 120°,
// each 0.92 × 0.4324 of the box, stroked at 1/15 of its width in `color`. It repaints
// only when the colour changes.
Item {
    id: mark

    property real size: 18
    property color color: OrvexTheme.palette.textSecondary

    width: 18
    height: 18
    implicitWidth: 18
    implicitHeight: 18

    onColorChanged: canvas.requestPaint()

    Canvas {
        id: canvas
        objectName: "orvex-atom-canvas"
        anchors.fill: parent
        antialiasing: true

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const w = width
            ctx.strokeStyle = mark.color
            ctx.lineWidth = w / 15
            for (const degrees of [0, 60, 120]) {
                ctx.save()
                ctx.translate(w / 2, height / 2)
                ctx.rotate(degrees * Math.PI / 180)
                ctx.scale(1, 0.47)
                ctx.beginPath()
                ctx.arc(0, 0, 0.46 * w, 0, 2 * Math.PI)
                ctx.restore()
                ctx.stroke()
            }
        }
    }
}
